#include "dictationchecker.h"
#include "lessonresults.h"
#include "lessonstore.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The checker behind the editor's pane: what it checks against, the
// reference texts it takes, the hints it counts and the history it keeps.
class tst_DictationChecker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingToCheckAgainst();
    void references_data();
    void references();
    void sentenceThenWholeTranscript();
    void hintsCountWithTheNextCheck();
    void aBrokenDatabaseDoesNotStopTheCheck();
    void lessonSummary();

private:
    QString file(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir;
};

QString tst_DictationChecker::file(const QString& name, const QByteArray& bytes)
{
    QFile out(dir.filePath(name));
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return out.fileName();
}

void tst_DictationChecker::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the switches are settings
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    checking::DictationChecker::setNormalisation({});
}

void tst_DictationChecker::nothingToCheckAgainst()
{
    checking::DictationChecker checker;
    checker.setDatabase(dir.filePath(QStringLiteral("none.sqlite")));
    QSignalSpy problem(&checker, &checking::DictationChecker::problem);
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QVERIFY(!checker.check(QStringLiteral("hello"), QStringLiteral("hello")));
    QVERIFY(checker.hint(checking::Hint::NextWord, QStringLiteral("hello"), QString()).isEmpty());
    QCOMPARE(problem.size(), 2);
    QVERIFY(checked.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("none.sqlite")))); // nothing kept, nothing made
}

void tst_DictationChecker::references_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text"); // empty: refused
    QTest::newRow("UTF-8") << file(QStringLiteral("utf8.txt"), "Caf\xc3\xa9 au lait.\n") << QStringLiteral("Café au lait.\n");
    QTest::newRow("Windows-1252") << file(QStringLiteral("cp1252.txt"), "It\x92s a caf\xe9.") << QStringLiteral("It’s a café.");
    QTest::newRow("binary") << file(QStringLiteral("picture.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)) << QString();
    QTest::newRow("huge") << file(QStringLiteral("huge.txt"), QByteArray(6 * 1024 * 1024, 'a')) << QString();
    QTest::newRow("missing") << dir.filePath(QStringLiteral("gone.txt")) << QString();
    QTest::newRow("a folder") << dir.path() << QString();
}

void tst_DictationChecker::references()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    checking::DictationChecker checker;
    checker.setReference(QStringLiteral("before"));
    QString error;
    QCOMPARE(checker.importReference(path, &error), !text.isEmpty());
    if (text.isEmpty()) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(checker.reference(), QStringLiteral("before")); // the old one stays
    } else {
        QCOMPARE(checker.reference(), text);
    }
}

void tst_DictationChecker::sentenceThenWholeTranscript()
{
    // A sentence with an answer is checked as the sentence; without one,
    // the whole transcript against the reference. Both kept.
    const QString database = dir.filePath(QStringLiteral("history.sqlite"));
    const QString recording = file(QStringLiteral("lesson.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(database);
    checking::Answer answer{QStringLiteral("Put it there."), 4, recording};
    checker.setAnswerSource([&answer] { return answer; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QVERIFY(checker.check(QStringLiteral("put it their"), QStringLiteral("whatever else")));
    auto outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.sentence, 4);
    QCOMPARE(outcome.result.score(), 67);
    QVERIFY(outcome.notKept.isEmpty());

    answer = {QString(), -1, recording}; // phrases without subtitles
    checker.setReference(QStringLiteral("One sentence.\nAnd another one."));
    QVERIFY(checker.check(QStringLiteral("and another one"), QStringLiteral("One sentence.\nAnd another one")));
    outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.sentence, -1);
    QCOMPARE(outcome.result.score(), 100);

    const QVector<Attempt> kept = LessonStore(database).attempts(recording);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].sentence, 4);
    QCOMPARE(kept[0].missed, QStringList{QStringLiteral("there")});
    QCOMPARE(kept[1].sentence, -1);
    QCOMPARE(kept[1].answerWords, 5);
}

void tst_DictationChecker::hintsCountWithTheNextCheck()
{
    const QString recording = file(QStringLiteral("hinted.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(dir.filePath(QStringLiteral("hints.sqlite")));
    checking::Answer answer{QStringLiteral("The weather is fine today."), 0, recording};
    checker.setAnswerSource([&answer] { return answer; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QCOMPARE(checker.hint(checking::Hint::FirstLetters, QStringLiteral("the"), QString()), QStringLiteral("wea…"));
    QCOMPARE(checker.hint(checking::Hint::NextWord, QStringLiteral("the"), QString()), QStringLiteral("weather"));
    QVERIFY(checker.check(QStringLiteral("the weather"), QString()));
    QCOMPARE(checked.last().at(0).value<checking::Outcome>().hints, 2);
    QVERIFY(checker.check(QStringLiteral("the weather is"), QString()));
    QCOMPARE(checked.last().at(0).value<checking::Outcome>().hints, 0);
    // A hint for another sentence is not counted with this one's check.
    checker.hint(checking::Hint::WholeAnswer, QString(), QString());
    answer.sentence = 1;
    QVERIFY(checker.check(QStringLiteral("the weather"), QString()));
    QCOMPARE(checked.last().at(0).value<checking::Outcome>().hints, 0);
}

void tst_DictationChecker::aBrokenDatabaseDoesNotStopTheCheck()
{
    const QString recording = file(QStringLiteral("broken.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(file(QStringLiteral("broken.sqlite"), QByteArray(4096, 'z')));
    checker.setAnswerSource([recording] { return checking::Answer{QStringLiteral("Hello."), 0, recording}; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QVERIFY(checker.check(QStringLiteral("hello"), QString()));
    const auto outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.result.score(), 100);
    QVERIFY(outcome.notKept.contains(QStringLiteral("not kept")));
}

void tst_DictationChecker::lessonSummary()
{
    // Sentence 2 twice (60 then 100), sentence 0 once (50), over two days:
    // the lesson counts each sentence's latest check, word-weighted.
    const auto attempt = [](int day, int sentence, int correct, int words, const QStringList& missed) {
        Attempt a;
        a.at = QDateTime(QDate(2026, 12, day), QTime(12, 0)).toUTC();
        a.sentence = sentence;
        a.correct = correct;
        a.answerWords = words;
        a.score = (200 * correct + words) / (2 * words);
        a.missed = missed;
        a.hints = 1;
        return a;
    };
    const QVector<Attempt> attempts{
        attempt(1, 2, 3, 5, {QStringLiteral("there"), QStringLiteral("walked")}),
        attempt(1, 0, 2, 4, {QStringLiteral("There"), QStringLiteral("city")}),
        attempt(3, 2, 5, 5, {}),
    };
    const checking::LessonSummary summary = checking::summarise(attempts);
    QCOMPARE(summary.sentences.size(), 2);
    QCOMPARE(summary.sentences[0].sentence, 0);
    QCOMPARE(summary.sentences[0].last, 50);
    QCOMPARE(summary.sentences[1].sentence, 2);
    QCOMPARE(summary.sentences[1].last, 100);
    QCOMPARE(summary.sentences[1].best, 100);
    QCOMPARE(summary.sentences[1].tries, 2);
    QCOMPARE(summary.sentences[1].hints, 2);
    QCOMPARE(summary.total, 78); // 7 of 9 words
    QCOMPARE(summary.missedMost.first(), qMakePair(QStringLiteral("there"), 2));
    QCOMPARE(summary.missedMost.size(), 3);
    QCOMPARE(summary.days.size(), 2);
    QCOMPARE(summary.days[0].checks, 2);
    QCOMPARE(summary.days[0].meanScore, 55);
    QCOMPARE(summary.days[1].meanScore, 100);
    const QString html = checking::LessonResultsDialog::summaryHtml(summary);
    QVERIFY(html.contains(QStringLiteral("78 %")));
    QVERIFY(checking::LessonResultsDialog::summaryHtml(checking::summarise({})).contains(QStringLiteral("checked yet")));
}

LENMOSS_TEST_GUILESS_MAIN(tst_DictationChecker)
#include "tst_dictationchecker.moc"
