// The recovery journal's cost while typing: the checking text edit holding
// an hour's dictation (10,000 words in sentences of a line each), typed
// into at 25 keys a second, with the journal and, beside it, without. Each
// keystroke's time is its handling (events, highlighter, layout); a stall
// is the longest single pass of the event loop between keystrokes (the
// journal's gathering timer fires there), which a keystroke would wait for.
//
// usage: bench_journal   (inside tools/headless.sh)

#include "spellcheckedtextedit.h"
#include "recoveryjournal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QString makeDictation(int words)
{
    const QStringList pool{QStringLiteral("the"),      QStringLiteral("weather"), QStringLiteral("harbour"),
                           QStringLiteral("listened"), QStringLiteral("carefully"), QStringLiteral("before"),
                           QStringLiteral("writing"),  QStringLiteral("colour"),  QStringLiteral("sentence"),
                           QStringLiteral("teacher"),  QStringLiteral("quickly"), QStringLiteral("morning")};
    QRandomGenerator random(11);
    QString text;
    for (int i = 0; i < words; ++i) {
        text += pool.at(int(random.bounded(quint32(pool.size()))));
        text += i % 15 == 14 ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text;
}

struct Figures
{
    double keyMedian = 0;
    double keyWorst = 0;
    double stallWorst = 0;
};

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

Figures type(SpellCheckedTextEdit& edit, int keys)
{
    std::vector<double> keyTimes;
    double stall = 0;
    QElapsedTimer clock;
    const QString letters = QStringLiteral("the quick brown fox jumps over a lazy dog ");
    for (int i = 0; i < keys; ++i) {
        const QChar c = letters.at(i % letters.size());
        const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.unicode() - 'a');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        clock.start();
        QApplication::sendEvent(&edit, &press);
        QApplication::sendEvent(&edit, &release);
        QCoreApplication::processEvents();
        keyTimes.push_back(milliseconds(clock.nsecsElapsed()));
        // Until the next keystroke, 40 ms later: each pass of the event loop.
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 40) {
            clock.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            stall = std::max(stall, milliseconds(clock.nsecsElapsed()));
        }
    }
    std::sort(keyTimes.begin(), keyTimes.end());
    return {keyTimes[keyTimes.size() / 2], keyTimes.back(), stall};
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/..")))
        return 1;
    const QString text = makeDictation(10000);
    const int keys = 600;
    QTemporaryDir folder;

    Figures figures[2];
    qint64 journalBytes = 0;
    for (int withJournal = 0; withJournal < 2; ++withJournal) {
        SpellCheckedTextEdit edit;
        edit.resize(800, 600);
        edit.show();
        edit.setPlainText(text);
        QCoreApplication::processEvents();
        std::unique_ptr<recovery::RecoveryJournal> journal;
        if (withJournal) {
            journal = std::make_unique<recovery::RecoveryJournal>(edit.document(), folder.path());
            journal->documentReplaced(QString(), QString());
        }
        // Typing goes on in the middle of the text, at the end of a sentence.
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(int(text.size() / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        edit.setTextCursor(cursor);
        edit.document()->setModified(false);
        figures[withJournal] = type(edit, keys);
        if (journal) {
            journal->flush();
            for (const QFileInfo& info : QDir(folder.path()).entryInfoList(QDir::Files))
                journalBytes += info.size();
        }
    }
    out << "typing " << keys << " keys at 25 a second into a 10,000-word dictation\n";
    out << "                     key median   key worst   longest stall\n";
    const char* names[] = {"without the journal", "with the journal   "};
    for (int i = 0; i < 2; ++i)
        out << names[i] << "  " << QString::number(figures[i].keyMedian, 'f', 2).rightJustified(8) << " ms"
            << QString::number(figures[i].keyWorst, 'f', 2).rightJustified(9) << " ms"
            << QString::number(figures[i].stallWorst, 'f', 2).rightJustified(12) << " ms\n";
    out << "journal file: " << journalBytes / 1024 << " KB\n";
    out << "median ratio (journal / without): " << QString::number(figures[1].keyMedian / figures[0].keyMedian, 'f', 2)
        << "\n";
    const double worst = std::max(figures[1].keyWorst, figures[1].stallWorst);
    out << "worst wait for a keystroke with the journal: " << QString::number(worst, 'f', 2) << " ms ("
        << (worst < 16 ? "under" : "OVER") << " 16 ms)\n";
    out << "reproduce: bash tools/headless.sh ./build/bench/bench_journal\n";
    return 0;
}
