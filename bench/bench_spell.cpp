// Spell checking speed: a 100,000-word document opened into the checking
// text edit and highlighted, and typing into its middle (the time of each
// keystroke, re-checking its paragraph), beside Debian's `hunspell -l`
// checking the same text with the same dictionary.
//
// usage: bench_spell   (inside tools/headless.sh; needs the hunspell command)

#include "spellcheckedtextedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Words of the system's word list in paragraphs of 120, one in 30
// misspelt by swapping two letters, with commas and full stops.
QString makeDocument(int words)
{
    QFile list(QStringLiteral("/usr/share/dict/british-english"));
    QStringList pool;
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line);
            if (!word.isEmpty() && !word.contains(QLatin1Char('\'')))
                pool.append(word);
        }
    }
    if (pool.isEmpty())
        pool = {QStringLiteral("listen"), QStringLiteral("repeat"), QStringLiteral("write")};
    QRandomGenerator random(7);
    QString text;
    for (int i = 0; i < words; ++i) {
        QString word = pool[static_cast<int>(random.bounded(static_cast<quint32>(pool.size())))];
        if (random.bounded(30) == 0 && word.size() > 3)
            std::swap(word[1], word[2]);
        text += word;
        if (i % 120 == 119)
            text += QStringLiteral(".\n");
        else
            text += random.bounded(12) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/..")))
        return 1;
    const int words = 100000;
    const QString text = makeDocument(words);

    SpellCheckedTextEdit edit;
    edit.setDictionary(QStringLiteral("en_US")); // the dictionary hunspell is given below
    edit.resize(800, 600);
    edit.show();
    QElapsedTimer timer;
    timer.start();
    edit.setPlainText(text);
    QCoreApplication::processEvents(); // whatever the highlighter left for later
    const double open = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    qsizetype underlined = 0;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        underlined += block.layout()->formats().size();

    QTextEdit plain;
    timer.restart();
    plain.setPlainText(text);
    const double plainOpen = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    // Typing in the middle: each key re-checks its paragraph.
    QTextCursor cursor(edit.document());
    cursor.setPosition(static_cast<int>(text.size() / 2));
    edit.setTextCursor(cursor);
    std::vector<double> keys;
    for (int i = 0; i < 200; ++i) {
        timer.restart();
        QTest::keyClick(edit.viewport(), static_cast<char>('a' + i % 26));
        keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(keys.begin(), keys.end());

    QTemporaryFile file;
    if (!file.open())
        return 1;
    file.write(text.toUtf8());
    file.flush();
    timer.restart();
    QProcess hunspell;
    hunspell.setStandardInputFile(file.fileName());
    hunspell.start(QStringLiteral("hunspell"), {QStringLiteral("-d"), QStringLiteral("spell/dict/en_US"), QStringLiteral("-l")});
    hunspell.waitForFinished(-1);
    const double peer = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (hunspell.exitStatus() != QProcess::NormalExit || hunspell.error() == QProcess::FailedToStart) {
        out << "hunspell is not installed (apt-get install hunspell)\n";
        return 1;
    }
    const auto misspelt = hunspell.readAllStandardOutput().count('\n');

    out << "document: " << words << " words in " << text.count(QLatin1Char('\n')) << " paragraphs; hunspell -l finds "
        << misspelt << " misspelt, the edit underlines " << underlined << "\n"
        << "open + highlight: " << open << " s (" << words / open << " words/s; a plain QTextEdit opens it in "
        << plainOpen << " s)\n"
        << "hunspell -l:      " << peer << " s (" << words / peer << " words/s)\n"
        << "ratio (ours / hunspell, words per second): " << peer / open << '\n'
        << "typing in the middle, per keystroke: median " << keys[keys.size() / 2] << " ms, worst " << keys.back()
        << " ms of " << keys.size() << '\n'
        << "reproduce: bash tools/headless.sh ./build/bench/bench_spell\n";
    return 0;
}
