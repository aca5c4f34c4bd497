/*
 * Drives the dictation checker through Qt Test. Each slot builds a fresh DictationChecker, points
 * it at a database file in the shared temporary folder, gives it an answer through setAnswerSource
 * and sometimes word times through setWordTimes, then calls hint or check. The checked, problem
 * and hearRequested signals are read with QSignalSpy, and kept attempts are read back through
 * LessonStore on the same database. The pane and the results dialog are tested through their
 * static HTML builders. The free functions referenceSentences, tokens, answerWordTimes and
 * summarise are tested directly from data rows.
 */
#include "checkpane.h"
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
#include <QTextBrowser>
#include <QUrl>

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
    void paragraphsAreCheckedAgainstTheirOwnSentence_data();
    void paragraphsAreCheckedAgainstTheirOwnSentence();
    void referenceSentences_data();
    void referenceSentences();
    void wholeTextCountsOnlyWhatWasTyped();
    void aBrokenDatabaseDoesNotStopTheCheck();
    void extraWordsAreMistakes();
    void lessonSummary();
    void answerWordTimes_data();
    void answerWordTimes();
    void wordsHeardAlone();

private:
    // Writes the given bytes to a file of that name in the temporary folder and returns its path.
    // If the open fails, the path is still returned but no file is there, which the rows that
    // expect a refusal would also accept.
    QString file(const QString& name, const QByteArray& bytes);
    // Lives as long as the test object, so every file and database the slots make sits in one
    // folder that goes away with it. Slots reuse names only where they mean to append to the same
    // history.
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
    // Test mode sends the standard locations to test folders, so settings read or written here
    // leave the user's own untouched.
    QStandardPaths::setTestModeEnabled(true); // the switches are settings
    // Fails the whole run at once if the program folder cannot be entered, since later slots load
    // resources relative to it.
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    // Called on the class, not on an instance, so it is set once here for every checker the slots
    // create.
    checking::DictationChecker::setNormalisation({});
}

// No answer source, no reference and a database path that does not exist: both the check and the
// hint must refuse.
void tst_DictationChecker::nothingToCheckAgainst()
{
    checking::DictationChecker checker;
    checker.setDatabase(dir.filePath(QStringLiteral("none.sqlite")));
    QSignalSpy problem(&checker, &checking::DictationChecker::problem);
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QVERIFY(!checker.check(QStringLiteral("hello"), QStringLiteral("hello")));
    QVERIFY(checker.hint(checking::Hint::NextWord, QStringLiteral("hello"), QString()).isEmpty());
    // One problem from the refused check and one from the empty hint.
    QCOMPARE(problem.size(), 2);
    QVERIFY(checked.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("none.sqlite")))); // nothing kept, nothing made
}

// Each row is a file on disk and the text the import should give, with its line endings kept as
// they were in the file.
void tst_DictationChecker::references_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text"); // empty: refused
    QTest::newRow("UTF-8") << file(QStringLiteral("utf8.txt"), "Caf\xc3\xa9 au lait.\n") << QStringLiteral("Café au lait.\n");
    QTest::newRow("Windows-1252") << file(QStringLiteral("cp1252.txt"), "It\x92s a caf\xe9.") << QStringLiteral("It’s a café.");
    QTest::newRow("UTF-16 as Notepad writes it")
        << file(QStringLiteral("utf16.txt"), QByteArray("\xff\xfeI\0t\0\x19\x20s\0 \0a\0 \0c\0a\0f\0\xe9\0.\0\r\0\n\0", 30))
        << QStringLiteral("It’s a café.\r\n");
    QTest::newRow("UTF-16 without a byte order mark")
        << file(QStringLiteral("utf16bare.txt"), QByteArray("I\0t\0\x19\x20s\0 \0a\0 \0c\0a\0f\0\xe9\0.\0", 24))
        << QStringLiteral("It’s a café.");
    QTest::newRow("binary") << file(QStringLiteral("picture.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)) << QString();
    // Six mebibytes of a single letter: readable text, so the refusal comes from its size alone.
    QTest::newRow("huge") << file(QStringLiteral("huge.txt"), QByteArray(6 * 1024 * 1024, 'a')) << QString();
    QTest::newRow("missing") << dir.filePath(QStringLiteral("gone.txt")) << QString();
    // The temporary folder's own path, which exists but is no file.
    QTest::newRow("a folder") << dir.path() << QString();
}

void tst_DictationChecker::references()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    checking::DictationChecker checker;
    // Set first so a refused import can be seen to leave the earlier reference in place.
    checker.setReference(QStringLiteral("before"));
    QString error;
    // The import succeeds exactly for the rows that carry expected text.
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
    // The recording only has to exist as a file; its one byte is never played.
    const QString recording = file(QStringLiteral("lesson.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(database);
    checking::Answer answer{QStringLiteral("Put it there."), 4, recording, {}, {}};
    // One span per sentence, so sentence 4 takes the fifth span, {4'000'000, 5'500'000}, which the
    // review card must carry as its start and end.
    answer.spans = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4'000'000, 5'500'000}};
    // Captures the answer by reference, so reassigning it later changes what the next check sees.
    checker.setAnswerSource([&answer] { return answer; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    // "put it their" against "Put it there.": two of three words right, hence 67, and "there" is
    // kept as missed.
    QVERIFY(checker.check(QStringLiteral("put it their"), QStringLiteral("whatever else")));
    auto outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.sentence, 4);
    QCOMPARE(outcome.result.score(), 67);
    QVERIFY(outcome.notKept.isEmpty());
    // Missed: the sentence goes to the review, where it is in the recording.
    QCOMPARE(outcome.review, review::Effect::Added);
    {
        // In its own scope so this store is gone before the checker writes the next attempt to the
        // same file.
        LessonStore kept(database);
        const std::optional<ReviewCard> card = kept.card(recording, QStringLiteral("Put it there."));
        QVERIFY(card);
        QCOMPARE(card->sentence, 4);
        QCOMPARE(card->start, int64_t(4'000'000));
        QCOMPARE(card->end, int64_t(5'500'000));
    }

    // Empty answer text and sentence -1, so the check falls back to the transcript in the second
    // argument and the reference.
    answer = {QString(), -1, recording, {}, {}}; // phrases without subtitles
    checker.setReference(QStringLiteral("One sentence.\nAnd another one."));
    // Transcript and reference differ only in the closing full stop, so the score is 100 although
    // the first argument holds a single line.
    QVERIFY(checker.check(QStringLiteral("and another one"), QStringLiteral("One sentence.\nAnd another one")));
    outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.sentence, -1);
    QCOMPARE(outcome.result.score(), 100);

    const QVector<Attempt> kept = LessonStore(database).attempts(recording);
    // The first check and this one, both on the same recording, in the order they were made.
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].sentence, 4);
    QCOMPARE(kept[0].missed, QStringList{QStringLiteral("there")});
    QCOMPARE(kept[1].sentence, -1);
    // The whole reference's five words, "One sentence And another one".
    QCOMPARE(kept[1].answerWords, 5);
}

void tst_DictationChecker::hintsCountWithTheNextCheck()
{
    const QString recording = file(QStringLiteral("hinted.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(dir.filePath(QStringLiteral("hints.sqlite")));
    checking::Answer answer{QStringLiteral("The weather is fine today."), 0, recording, {}, {}};
    checker.setAnswerSource([&answer] { return answer; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    // Two hints given before any check of sentence 0: the first letters of the word after "the",
    // then that whole word.
    QCOMPARE(checker.hint(checking::Hint::FirstLetters, QStringLiteral("the"), QString()), QStringLiteral("wea…"));
    QCOMPARE(checker.hint(checking::Hint::NextWord, QStringLiteral("the"), QString()), QStringLiteral("weather"));
    QVERIFY(checker.check(QStringLiteral("the weather"), QString()));
    // Both hints are counted with the first check after them.
    QCOMPARE(checked.last().at(0).value<checking::Outcome>().hints, 2);
    QVERIFY(checker.check(QStringLiteral("the weather is"), QString()));
    // A check clears the count, so the next one sees 0 without new hints.
    QCOMPARE(checked.last().at(0).value<checking::Outcome>().hints, 0);
    // A hint for another sentence is not counted with this one's check.
    checker.hint(checking::Hint::WholeAnswer, QString(), QString());
    // The whole-answer hint was asked while the answer was sentence 0; switching to sentence 1
    // before checking drops it.
    answer.sentence = 1;
    QVERIFY(checker.check(QStringLiteral("the weather"), QString()));
    QCOMPARE(checked.last().at(0).value<checking::Outcome>().hints, 0);
}

void tst_DictationChecker::paragraphsAreCheckedAgainstTheirOwnSentence_data()
{
    // Sentence 6 (index 5) is drilled; the paragraph at the cursor was
    // typed for another sentence, or for none.
    QTest::addColumn<QString>("paragraph");
    // Index of the sentence the paragraph was typed for, -1 for none.
    QTest::addColumn<int>("typedFor");
    QTest::addColumn<int>("against"); // -2: refused
    QTest::addColumn<int>("score");
    QTest::newRow("typed for sentence 2") << QStringLiteral("the bridge is old") << 1 << 1 << 100;
    QTest::newRow("typed for the one drilled") << QStringLiteral("we met at noon") << 5 << 5 << 100;
    // Four of "She sells sea shells there." typed: 4 of 5 words, 80.
    QTest::newRow("typed for none, matches sentence 3")
        << QStringLiteral("she sells sea shells") << -1 << 2 << 80;
    // Matched to "The bridge is old." despite "brige": 3 of 4 words right, 75.
    QTest::newRow("typed for none, with a misspelling") << QStringLiteral("the brige is old") << -1 << 1 << 75;
    QTest::newRow("typed for none, matches nothing") << QStringLiteral("completely different words") << -1 << -2 << 0;
    QTest::newRow("typed for none, empty") << QString() << -1 << -2 << 0;
    // Index 40 is beyond the six sentences; the check lands on sentence 5, which is both the
    // drilled one and the one the words match.
    QTest::newRow("typed for a sentence gone since") << QStringLiteral("we met at noon") << 40 << 5 << 100;
}

void tst_DictationChecker::paragraphsAreCheckedAgainstTheirOwnSentence()
{
    QFETCH(QString, paragraph);
    QFETCH(int, typedFor);
    QFETCH(int, against);
    QFETCH(int, score);
    const QString database = dir.filePath(QStringLiteral("own.sqlite"));
    const QString recording = file(QStringLiteral("own.mp4"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(database);
    const QStringList sentences{QStringLiteral("It rained."),
                                QStringLiteral("The bridge is old."),
                                QStringLiteral("She sells sea shells there."),
                                QStringLiteral("Bring your coat."),
                                QStringLiteral("The bus was late."),
                                QStringLiteral("We met at noon.")};
    // The answer is always sentence 5, and the full list of sentences goes with it so a paragraph
    // can be matched to another.
    checker.setAnswerSource([&] { return checking::Answer{sentences[5], 5, recording, sentences, {}}; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QSignalSpy problem(&checker, &checking::DictationChecker::problem);
    // Starts at a value no row expects, so an index the check never wrote would fail the
    // comparison below.
    int checkedAgainst = -3;
    // The paragraph serves as both the text checked and the whole transcript.
    const bool done = checker.check(paragraph, typedFor, paragraph, &checkedAgainst);
    QCOMPARE(done, against != -2);
    if (!done) {
        // A refused paragraph says why once and emits no result.
        QCOMPARE(problem.size(), 1);
        QVERIFY(checked.isEmpty());
        return;
    }
    QCOMPARE(checkedAgainst, against);
    const auto outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.sentence, against);
    QCOMPARE(outcome.result.score(), score);
    const QVector<Attempt> kept = LessonStore(database).attempts(recording);
    QCOMPARE(kept.last().sentence, against); // kept as that sentence's result
}

void tst_DictationChecker::referenceSentences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("sentences");
    // The blank lines at the end give no empty sentences.
    QTest::newRow("lines") << QStringLiteral("One line\nAnother line\n\n")
                           << QStringList{QStringLiteral("One line"), QStringLiteral("Another line")};
    // The drill's sentences: a quote's mark before "she said" or a full
    // stop after a title ends none.
    QTest::newRow("full stops, questions, quotes")
        << QStringLiteral("He left. Why? \u201cNow!\u201d she said.  Fine\u2026 Done")
        << QStringList{QStringLiteral("He left."), QStringLiteral("Why?"), QStringLiteral("\u201cNow!\u201d she said."),
                       QStringLiteral("Fine\u2026"), QStringLiteral("Done")};
    // The full stops after the titles and the initial end no sentence; the one after "Smith" does.
    QTest::newRow("titles and initials stay") << QStringLiteral("Mr. Brown met Dr. J. Smith. They talked.")
                                              << QStringList{QStringLiteral("Mr. Brown met Dr. J. Smith."),
                                                             QStringLiteral("They talked.")};
    // The point between digits ends no sentence.
    QTest::newRow("decimal numbers stay") << QStringLiteral("It costs 3.50 today.")
                                          << QStringList{QStringLiteral("It costs 3.50 today.")};
    // No text gives an empty list rather than one empty sentence.
    QTest::newRow("empty") << QString() << QStringList{};
}

void tst_DictationChecker::referenceSentences()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, sentences);
    QCOMPARE(checking::referenceSentences(reference), sentences);
}

void tst_DictationChecker::wholeTextCountsOnlyWhatWasTyped()
{
    // Three of ten sentences typed: the check is of those three, says how
    // many are left, and keeps no word of the other seven as missed.
    const QString database = dir.filePath(QStringLiteral("typed.sqlite"));
    const QString recording = file(QStringLiteral("typed.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(database);
    // An answer with no sentence, so the check is of the typed text against the reference.
    checker.setAnswerSource([recording] { return checking::Answer{QString(), -1, recording, {}, {}}; });
    checker.setReference(QStringLiteral("The river was high. Boats stayed in the harbour. Nobody went out.\n"
                                        "The next day the sun came. Fishermen mended nets. Children ran along the "
                                        "shore. A dog barked at the gulls. The baker opened early. Bread smelled "
                                        "warm. Everyone was glad."));
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    // Only the transcript is given: three sentences, the last cut short and one word misspelt.
    QVERIFY(checker.check(QString(), -1,
                          QStringLiteral("The river was high.\nBoats stayed in the harber.\nNobody went")));
    const auto outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.referenceTyped, 3);
    QCOMPARE(outcome.referenceSentences, 10);
    // 4 + 5 + 3 words: the first two sentences whole and "Nobody went out" with its missing word,
    // none of the seven untyped sentences.
    QCOMPARE(outcome.result.answerWords(), 12);
    QCOMPARE(outcome.result.count(checking::WordClass::Missing), 1); // "out"
    const QVector<Attempt> kept = LessonStore(database).attempts(recording);
    // The misspelt word is kept under its reference spelling, alongside the word not typed.
    QCOMPARE(kept.last().missed, (QStringList{QStringLiteral("harbour"), QStringLiteral("out")}));
    QVERIFY(checking::CheckPane::outcomeHtml(outcome).contains(QStringLiteral("3 of 10 sentences")));

    // Nothing typed that the reference has: said, not scored.
    QSignalSpy problem(&checker, &checking::DictationChecker::problem);
    // No typed word matches the reference, so nothing is scored and one problem is emitted.
    QVERIFY(!checker.check(QString(), -1, QStringLiteral("zebra quantum")));
    QCOMPARE(problem.size(), 1);
}

void tst_DictationChecker::aBrokenDatabaseDoesNotStopTheCheck()
{
    const QString recording = file(QStringLiteral("broken.mp3"), "x");
    checking::DictationChecker checker;
    // A file of 4096 repeated letters is handed over as the database, so storing the attempt
    // fails.
    checker.setDatabase(file(QStringLiteral("broken.sqlite"), QByteArray(4096, 'z')));
    checker.setAnswerSource([recording] { return checking::Answer{QStringLiteral("Hello."), 0, recording, {}, {}}; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    QVERIFY(checker.check(QStringLiteral("hello"), QString()));
    const auto outcome = checked.last().at(0).value<checking::Outcome>();
    QCOMPARE(outcome.result.score(), 100);
    // The result is still emitted, with a message that it was not kept.
    QVERIFY(outcome.notKept.contains(QStringLiteral("not kept")));
}

void tst_DictationChecker::extraWordsAreMistakes()
{
    // A word typed twice and another word in the place of one: each one
    // mistake, said in the pane with the figures the score is made of, and
    // kept as such.
    const QString database = dir.filePath(QStringLiteral("extra.sqlite"));
    const QString recording = file(QStringLiteral("extra.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(database);
    checker.setAnswerSource(
        [recording] { return checking::Answer{QStringLiteral("Please close the door."), 0, recording, {}, {}}; });
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    // "shut" in place of "close" is one wrong word and the second "the" one extra, with "Please",
    // "the" and "door" right.
    QVERIFY(checker.check(QStringLiteral("Please shut the the door."), QString()));
    const auto outcome = checked.last().at(0).value<checking::Outcome>();
    // Extra words widen the denominator: 3 right of 4 + 1 = 5 words gives 60.
    QCOMPARE(outcome.result.score(), 60); // 3 right of the answer's 4 and 1 extra
    const QString html = checking::CheckPane::outcomeHtml(outcome);
    for (const QString& said : {QStringLiteral("Sentence 1: 60 %"),
                                QStringLiteral("3 of 5 words right (the answer's 4 and the 1 extra)"),
                                QStringLiteral("1 wrong"), QStringLiteral("1 extra")})
        QVERIFY2(html.contains(said), qPrintable(html));
    // Every answer word has a typed counterpart, so no missing count is shown.
    QVERIFY2(!html.contains(QStringLiteral("missing")), qPrintable(html));
    const Attempt kept = LessonStore(database).attempts(recording).last();
    QCOMPARE(kept.score, 60);
    QCOMPARE(kept.extra, 1);
    QCOMPARE(kept.wrongWord, 1);
    QCOMPARE(kept.missing, 0);
    // The replaced answer word is kept as missed; the extra one is not.
    QCOMPARE(kept.missed, QStringList{QStringLiteral("close")});
}

void tst_DictationChecker::lessonSummary()
{
    // Sentence 2 twice (60 then 83: all its words and one extra), sentence 0
    // once (50), over two days: the lesson counts each sentence's latest
    // check, word-weighted, an extra word as a mistake.
    const auto attempt = [](int day, int sentence, int correct, int words, const QStringList& missed, int extra = 0) {
        Attempt a;
        // Noon local time, converted to UTC, so each attempt falls on its own day.
        a.at = QDateTime(QDate(2026, 12, day), QTime(12, 0)).toUTC();
        a.sentence = sentence;
        a.correct = correct;
        a.answerWords = words;
        a.extra = extra;
        a.score = (200 * correct + words + extra) / (2 * (words + extra));
        a.missed = missed;
        // One hint per attempt, so a sentence's hint total equals its number of tries.
        a.hints = 1;
        return a;
    };
    const QVector<Attempt> attempts{
        attempt(1, 2, 3, 5, {QStringLiteral("there"), QStringLiteral("walked")}),
        attempt(1, 0, 2, 4, {QStringLiteral("There"), QStringLiteral("city")}),
        attempt(3, 2, 5, 5, {}, 1),
    };
    const checking::LessonSummary summary = checking::summarise(attempts);
    QCOMPARE(summary.sentences.size(), 2);
    QCOMPARE(summary.sentences[0].sentence, 0);
    // Sentence 0's only attempt: (400 + 4) / 8 gives 50.
    QCOMPARE(summary.sentences[0].last, 50);
    QCOMPARE(summary.sentences[1].sentence, 2);
    QCOMPARE(summary.sentences[1].last, 83);
    // The later 83 is both the last and the best of sentence 2's scores.
    QCOMPARE(summary.sentences[1].best, 83);
    QCOMPARE(summary.sentences[1].tries, 2);
    QCOMPARE(summary.sentences[1].hints, 2);
    // Sentence 0's 2 of 4 and sentence 2's latest 5 of 5 with one extra: 7 of 10, 70.
    QCOMPARE(summary.total, 70); // 7 right of 9 words and 1 extra
    // "there" and "There" are counted as one word with two misses; the three distinct words are
    // there, walked and city.
    QCOMPARE(summary.missedMost.first(), qMakePair(QStringLiteral("there"), 2));
    QCOMPARE(summary.missedMost.size(), 3);
    QCOMPARE(summary.days.size(), 2);
    QCOMPARE(summary.days[0].checks, 2);
    // The mean of 60 and 50 from the first day, whatever their word counts.
    QCOMPARE(summary.days[0].meanScore, 55);
    QCOMPARE(summary.days[1].meanScore, 83);
    const QString html = checking::LessonResultsDialog::summaryHtml(summary);
    QVERIFY(html.contains(QStringLiteral("The lesson: 70 %")));
    // The lesson's figure and the days' means differ; each says what it is.
    QVERIFY(html.contains(QStringLiteral("latest check of each of the 2 sentences")));
    QVERIFY(html.contains(QStringLiteral("Mean of the day's checks")));
    // An empty history still gives text, a message that nothing has been checked yet.
    QVERIFY(checking::LessonResultsDialog::summaryHtml(checking::summarise({})).contains(QStringLiteral("checked yet")));
    // Two words swapped are one mistake in the lesson's figure too: 3 of
    // the 5 words right and a swapped pair, with sentence 0's 2 of 4.
    Attempt swapped = attempt(4, 2, 3, 5, {QStringLiteral("is"), QStringLiteral("always")});
    // Marks one swapped pair, which the total counts as a single mistake.
    swapped.order = 2;
    // Sentence 2's latest becomes this 3 of 5; with the swap counted once, one of its two missed
    // words is credited, so 2 + 3 + 1 = 6 of 9, rounded to 67.
    QCOMPARE(checking::summarise(attempts + QVector<Attempt>{swapped}).total, 67); // (2 + 3 + 1) of 9
}

namespace {

// Said words from "text@start-end" (milliseconds), as the aligner places them.
QVector<checking::SaidWord> saidWords(const QString& written)
{
    // Splits on spaces, then takes text before "@" and the two times around "-", each multiplied
    // by 1000: "cat@120-300" becomes {"cat", 120000, 300000}. An empty string gives no words, and
    // a word with no "@" gets 0 for both times.
    QVector<checking::SaidWord> said;
    for (const QString& word : written.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString text = word.section(QLatin1Char('@'), 0, 0);
        const QString times = word.section(QLatin1Char('@'), 1);
        said.append({text, times.section(QLatin1Char('-'), 0, 0).toLongLong() * 1000,
                     times.section(QLatin1Char('-'), 1).toLongLong() * 1000});
    }
    return said;
}

} // namespace

void tst_DictationChecker::answerWordTimes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("said");
    // A span of several said words is shown from the first one's start to the last one's end.
    QTest::addColumn<QString>("expected"); // each answer word's span in ms, "-" for unknown
    QTest::newRow("word for word")
        << QStringLiteral("The cat sat.") << QStringLiteral("the@0-100 cat@120-300 sat@300-500")
        << QStringLiteral("0-100 120-300 300-500");
    // "well-known" is one answer word built from two said words, so it spans 500 to 900.
    QTest::newRow("hyphenated, curly apostrophe, an abbreviation")
        << QStringLiteral("Mr. Smith’s well-known shop") << QStringLiteral("mr@0-200 smith's@200-500 well@500-700 known@700-900 shop@900-1200")
        << QStringLiteral("0-200 200-500 500-900 900-1200");
    // "One hundred and five" is a single token covering four said words, so there are three spans,
    // not six.
    QTest::newRow("a number in words is one word of the check")
        << QStringLiteral("One hundred and five people came")
        << QStringLiteral("one@0-100 hundred@100-300 and@300-350 five@350-600 people@600-900 came@900-1100")
        << QStringLiteral("0-600 600-900 900-1100");
    QTest::newRow("a dash standing alone is no word")
        << QStringLiteral("Over there — by the bridge") << QStringLiteral("over@0-100 there@100-200 by@300-400 the@400-450 bridge@450-800")
        << QStringLiteral("0-100 100-200 300-400 400-450 450-800");
    // The said words part from the answer at "cat" instead of "dog", and every answer word from
    // there on is unknown, even "sat" and "down" that match.
    QTest::newRow("another text: no times from where it differs")
        << QStringLiteral("The dog sat down") << QStringLiteral("the@0-100 cat@100-300 sat@300-500 down@500-700")
        << QStringLiteral("0-100 - - -");
    QTest::newRow("no word times") << QStringLiteral("The cat sat.") << QString() << QStringLiteral("- - -");
}

void tst_DictationChecker::answerWordTimes()
{
    QFETCH(QString, answer);
    QFETCH(QString, said);
    QFETCH(QString, expected);
    // Tokenised with an empty second argument, the same way for every row.
    const QVector<checking::Token> words = checking::tokens(answer, {});
    const QVector<checking::WordSpan> times = checking::answerWordTimes(words, saidWords(said));
    // One span per answer token, known or not.
    QCOMPARE(times.size(), words.size());
    QStringList shown;
    for (const checking::WordSpan& span : times)
        shown << (span.known() ? QStringLiteral("%1-%2").arg(span.start / 1000).arg(span.end / 1000) : QStringLiteral("-"));
    QCOMPARE(shown.join(QLatin1Char(' ')), expected);
}

void tst_DictationChecker::wordsHeardAlone()
{
    // Where the recording's word times are known, the first word not typed
    // right can be heard alone (a hint, counted like the others), and every
    // word of the answer shown after a check is a link that plays it.
    const QString recording = file(QStringLiteral("aligned.mp3"), "x");
    checking::DictationChecker checker;
    checker.setDatabase(dir.filePath(QStringLiteral("heard.sqlite")));
    checker.setAnswerSource([recording] {
        return checking::Answer{QStringLiteral("The weather is fine today."), 0, recording, {}, {}};
    });
    // Switched off near the end to test a recording without word times through the same checker.
    bool timesKnown = true;
    checker.setWordTimes([&timesKnown](int sentence) {
        // Times exist only for sentence 0 and only while the flag holds.
        return timesKnown && sentence == 0
                   ? saidWords(QStringLiteral("the@1000-1100 weather@1100-1500 is@1500-1600 fine@1600-2000 today@2000-2600"))
                   : QVector<checking::SaidWord>();
    });
    QSignalSpy heard(&checker, &checking::DictationChecker::hearRequested);
    QSignalSpy problem(&checker, &checking::DictationChecker::problem);
    QSignalSpy checked(&checker, &checking::DictationChecker::checked);
    // "whether" is the first word not typed right, so the hint plays "weather" from the word
    // times, 1100 to 1500 milliseconds, instead of writing it.
    const QString hint = checker.hint(checking::Hint::HearWord, QStringLiteral("the whether"), QString());
    QVERIFY2(!hint.contains(QStringLiteral("weather")), qPrintable(hint)); // heard, not read
    QCOMPARE(heard.size(), 1);
    // The times arrive in the signal's units, the milliseconds multiplied by 1000.
    QCOMPARE(heard[0][0].toLongLong(), 1100000);
    QCOMPARE(heard[0][1].toLongLong(), 1500000);

    QVERIFY(checker.check(QStringLiteral("the whether is fine"), QString()));
    const auto outcome = checked.last().at(0).value<checking::Outcome>();
    // The hear-word hint is counted with this check like any other hint.
    QCOMPARE(outcome.hints, 1);
    QCOMPARE(outcome.answerTimes.size(), 5);
    // The fifth answer word, "today", starts at 2000 milliseconds.
    QCOMPARE(outcome.answerTimes[4].start, 2000000);
    const QString html = checking::CheckPane::outcomeHtml(outcome);
    for (int word = 0; word < 5; ++word)
        QVERIFY2(html.contains(QStringLiteral("href=\"word:%1\"").arg(word)), qPrintable(html));

    // The pane plays what its link says.
    checking::CheckPane pane;
    QSignalSpy clicked(&pane, &checking::CheckPane::wordRequested);
    pane.showOutcome(outcome);
    auto* view = pane.findChild<QTextBrowser*>(QStringLiteral("outcome"));
    QVERIFY(view);
    // Word 3 is "fine", so the pane asks for 1600 to 2000 milliseconds.
    emit view->anchorClicked(QUrl(QStringLiteral("word:3")));
    // An index beyond the five words requests nothing.
    emit view->anchorClicked(QUrl(QStringLiteral("word:9")));       // no such word
    // A link of another scheme requests nothing either, so only word 3 produced a signal.
    emit view->anchorClicked(QUrl(QStringLiteral("https://a.b/"))); // never opened
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0][0].toLongLong(), 1600000);
    QCOMPARE(clicked[0][1].toLongLong(), 2000000);

    // Without word times (subtitles): said, not counted, no links.
    timesKnown = false;
    // With no word times the hint gives nothing, plays nothing and says why once.
    QVERIFY(checker.hint(checking::Hint::HearWord, QStringLiteral("the"), QString()).isEmpty());
    QCOMPARE(heard.size(), 1);
    QCOMPARE(problem.size(), 1);
    QVERIFY(checker.check(QStringLiteral("the weather"), QString()));
    const auto plain = checked.last().at(0).value<checking::Outcome>();
    // The failed hint was not counted, so this check reports none.
    QCOMPARE(plain.hints, 0);
    QVERIFY(!checking::CheckPane::outcomeHtml(plain).contains(QStringLiteral("href=")));
}

// The moc include after it is needed because the Q_OBJECT class is declared in this source file.
LENMOSS_TEST_MAIN(tst_DictationChecker)
#include "tst_dictationchecker.moc"
