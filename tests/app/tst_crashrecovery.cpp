/*
 * Starts the program fifty times in a temporary home, each time accepting the recovery offer,
 * typing numbered words into the editor with xdotool for a random 0.3–2.5 s, then killing it with
 * SIGKILL partway through a word. A seed journal written before the first round makes the first
 * start offer the text "seed". After each kill, journalText decodes the one journal left behind
 * and turns its HTML into simplified plain text. That text must begin with every word typed at
 * least a second before the kill and must itself be a prefix of everything typed. Each round's
 * recovered text is the starting text of the next, and the shared `word` counter keeps word
 * numbers rising across rounds.
 */
#include "journalfile.h"
#include "launchedprogram.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <csignal>

namespace {

const QString executable = QStringLiteral(LENMOSS_EXECUTABLE);

} // namespace

// The real program, killed (SIGKILL) at random moments while the learner
// types into the editor through the X server; each next start offers the
// text back, and it holds everything typed up to a second before the kill.
class tst_CrashRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedTextSurvivesKills();

private:
    QString journalFolder() const;
    // The text of the one journal in the folder; a failure says why.
    QString journalText(QString* why) const;
    void leaveSeedJournal();
    static QString waitForWindow(const QString& pattern, int milliseconds);

    QTemporaryDir home;
    // Declared after `home` so the temporary folder already exists when its path is handed to the
    // launched program.
    LaunchedProgram program{executable, home.path()};
};

void tst_CrashRecovery::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("xdotool")));
    QVERIFY(home.isValid());
    QVERIFY2(QFile::exists(executable), qPrintable(executable));
}

QString tst_CrashRecovery::journalFolder() const
{
    return program.dataFolder() + QStringLiteral("/Lenmoss/lenmoss/journals");
}

QString tst_CrashRecovery::journalText(QString* why) const
{
    const QDir folder(journalFolder());
    const QStringList journals = folder.entryList({QStringLiteral("*.journal")}, QDir::Files);
    // Fails unless there is exactly one journal and no file marked damaged; the reason lists every
    // file in the folder so a leftover or duplicate journal shows up in the message.
    if (journals.size() != 1 || !folder.entryList({QStringLiteral("*.damaged*")}, QDir::Files).isEmpty()) {
        *why = QStringLiteral("journals: %1").arg(folder.entryList(QDir::Files).join(QLatin1Char(' ')));
        return QString();
    }
    QFile file(folder.filePath(journals.first()));
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return QString();
    }
    const std::optional<recovery::Journal> journal = recovery::decode(file.readAll(), why);
    if (!journal)
        return QString();
    QTextDocument document;
    document.setHtml(journal->html);
    // simplified() turns line breaks and runs of spaces into single spaces, so "seed\nw7" compares
    // equal to the simplified typed text "seed w7".
    return document.toPlainText().simplified();
}

void tst_CrashRecovery::leaveSeedJournal()
{
    recovery::Journal journal;
    journal.id = QStringLiteral("typed-while-killed");
    journal.written = QDateTime::currentDateTimeUtc();
    QTextDocument document;
    document.setPlainText(QStringLiteral("seed"));
    journal.html = document.toHtml();
    QVERIFY(QDir().mkpath(journalFolder()));
    QFile file(journalFolder() + QLatin1Char('/') + journal.id + QStringLiteral(".journal"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(recovery::encode(journal));
}

QString tst_CrashRecovery::waitForWindow(const QString& pattern, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    QString id;
    // Polls every 100 ms and returns an empty id if no window title matched before the deadline.
    while ((id = LaunchedProgram::windowId(pattern)).isEmpty() && waited.elapsed() < milliseconds)
        QTest::qWait(100);
    return id;
}

void tst_CrashRecovery::typedTextSurvivesKills()
{
    leaveSeedJournal();
    // The seed is logged so that a failing run's kill times can be reproduced by seeding `random`
    // with it.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator random(seed);
    QString why;
    QString restored = journalText(&why);
    QCOMPARE(restored, QStringLiteral("seed"));
    int word = 0;

    for (int round = 0; round < 50; ++round) {
        QProcess* running = program.start(QStringLiteral("C"));
        QVERIFY(running->waitForStarted());
        // The offer of the text left by the last kill; Enter restores it.
        const QString offer = waitForWindow(QStringLiteral("^Recover unsaved text$"), 30000);
        QVERIFY2(!offer.isEmpty(), qPrintable(QStringLiteral("round %1: no offer").arg(round)));
        QVERIFY(LaunchedProgram::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), offer}));
        QVERIFY(LaunchedProgram::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        const QString editor = waitForWindow(QStringLiteral(" - Lenmoss$"), 20000);
        QVERIFY2(!editor.isEmpty(), qPrintable(QStringLiteral("round %1: no editor").arg(round)));
        QVERIFY(LaunchedProgram::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), editor}));

        // Words typed one after another; each one is typed when xdotool is done.
        struct Typed
        {
            qint64 at;
            QString word;
        };
        QList<Typed> typed;
        QElapsedTimer clock;
        clock.start();
        // Kill time, drawn uniformly from 300 to 2499 ms after the editor has focus.
        const qint64 killAt = 300 + random.bounded(2200);
        // A fast typist (25 keys a second), a new line every eighth word.
        const auto nextWord = [&word] {
            // For example, word 7 gives "\nw7" and word 8 gives " w8".
            const QString next = (word % 8 == 7 ? QStringLiteral("\nw%1") : QStringLiteral(" w%1")).arg(word);
            ++word;
            return next;
        };
        const auto typeArguments = [](const QString& text) {
            // xdotool types a line feed as a key the text ignores: Return it is.
            QStringList arguments;
            if (text.startsWith(QLatin1Char('\n')))
                arguments << QStringLiteral("key") << QStringLiteral("Return");
            // "\nw7" becomes key Return, then type --delay 40 "w7"; " w8" is trimmed and its
            // leading space put back, giving type --delay 40 " w8".
            return arguments << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("40")
                             << text.trimmed().prepend(text.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString());
        };
        while (clock.elapsed() < killAt) {
            const QString next = nextWord();
            QVERIFY(LaunchedProgram::xdotool(typeArguments(next)));
            // Timestamped after xdotool returns, so `at` is when the whole word had been typed.
            typed.append({clock.elapsed(), next});
        }
        // Killed in the middle of a word.
        const QString last = nextWord();
        QProcess typing;
        typing.start(QStringLiteral("xdotool"), typeArguments(last));
        // A 0–39 ms pause before the kill, so it lands while the last word's keys are still being
        // sent.
        QTest::qWait(int(random.bounded(40)));
        ::kill(static_cast<pid_t>(running->processId()), SIGKILL);
        const qint64 killedAt = clock.elapsed();
        QVERIFY(running->waitForFinished(10000));
        typing.waitForFinished(10000);

        QString sure = restored; // typed a second or more before the kill
        QString all = restored;
        for (const Typed& t : std::as_const(typed)) {
            // Only words finished a full second before the kill count as sure; with killedAt at
            // 1800, words with `at` up to 800 qualify.
            if (t.at <= killedAt - 1000)
                sure += t.word;
            all += t.word;
        }
        all += last;
        const QString now = journalText(&why);
        QVERIFY2(!now.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(why)));
        // The journal may hold anything between the sure text and all typed text, including part
        // of the last word, but nothing that was never typed.
        QVERIFY2(now.startsWith(sure.simplified()) && all.simplified().startsWith(now),
                 qPrintable(QStringLiteral("round %1: journal ends \"%2\", typed a second before the kill: \"%3\", "
                                           "typed in all: \"%4\"")
                                .arg(round)
                                .arg(now.right(120), sure.simplified().right(120), all.simplified().right(120))));
        // The recovered text becomes the baseline for the next round, whose start should offer it
        // back.
        restored = now;
    }
}

LENMOSS_TEST_MAIN(tst_CrashRecovery)
#include "tst_crashrecovery.moc"
