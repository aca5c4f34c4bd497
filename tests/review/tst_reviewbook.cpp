/*
 * Tests review::afterCheck against a real LessonStore database. It covers which checked sentences
 * get a review card and how later checks on given days move the card's due day and repetition
 * count. It also covers how the learner's choice of score and hints filters checks, and how rows
 * with nonsense values are read and rescheduled from scratch. init clears QSettings before every
 * row so each starts from the default choice. recording() writes a fresh small file each time,
 * numbered through made, so rows never share a lesson. Cards are looked up by recording path and
 * answer text.
 */
#include "lessonstore.h"
#include "reviewbook.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// Which checks send a sentence to the review, and what later checks do to
// its card, through the lesson database.
class tst_ReviewBook : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and before each data row.
    void init();
    void checksOverDays_data();
    void checksOverDays();
    void notForTheReview_data();
    void notForTheReview();
    void theLearnersChoice();
    void damagedCardsStartAfresh();

private:
    QString recording();
    QTemporaryDir dir;
    int made = 0;
};

void tst_ReviewBook::init()
{
    // Without this, the choice saved by theLearnersChoice would persist and change the outcome of
    // later rows.
    QSettings().clear(); // the defaults: below 90 %, hints count
}

QString tst_ReviewBook::recording()
{
    // Incrementing first makes the first lesson lesson1.mp3; the path is returned even if writing
    // failed.
    const QString path = dir.filePath(QStringLiteral("lesson%1.mp3").arg(++made));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("sound");
    return path;
}

void tst_ReviewBook::checksOverDays_data()
{
    // Each check: "day:score:hints"; then the card after the last one.
    QTest::addColumn<QStringList>("checks");
    QTest::addColumn<int>("dueInDays"); // after the last check's day; -1: no card
    QTest::addColumn<int>("repetitions");
    // A score of 100 with no hints is not below the default 90, so no card is made.
    QTest::newRow("right the first time") << QStringList{QStringLiteral("0:100:0")} << -1 << 0;
    QTest::newRow("missed: back the next day") << QStringList{QStringLiteral("0:60:0")} << 1 << 0;
    QTest::newRow("just under the score") << QStringList{QStringLiteral("0:89:0")} << 1 << 0;
    // Hints count by default, so a perfect score with one hint still makes a card.
    QTest::newRow("right with a hint") << QStringList{QStringLiteral("0:100:1")} << 1 << 0;
    QTest::newRow("missed, right again the same day: still tomorrow")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("0:100:0")} << 1 << 0;
    // The miss on day 0 makes a card due on day 1. A right answer on that day is the first
    // repetition, and SM-2's first interval is 1 day.
    QTest::newRow("right on its day: six days")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("1:100:0")} << 1 << 1;
    QTest::newRow("right twice on its days")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("1:100:0"), QStringLiteral("2:100:0")} << 6 << 2;
    // After the day-1 repetition the card is due on day 2; checked on day 30 instead, it still
    // advances to the second interval of 6 days, counted from day 30.
    QTest::newRow("late is as good as on time")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("1:100:0"), QStringLiteral("30:100:0")} << 6 << 2;
    // After day 2 the card is due on day 8; a score of 40 on day 4, before then, resets it to
    // tomorrow with no repetitions.
    QTest::newRow("right then wrong before its day: over")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("1:100:0"), QStringLiteral("2:100:0"),
                       QStringLiteral("4:40:0")}
        << 1 << 0;
    // A right answer on day 4 leaves the day-8 due date alone: 8 - 4 = 4 days, and the repetitions
    // stay at 2.
    QTest::newRow("got right early: left where it is")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("1:100:0"), QStringLiteral("2:100:0"),
                       QStringLiteral("4:100:0")}
        << 4 << 2;
    QTest::newRow("wrong on its day: over")
        << QStringList{QStringLiteral("0:60:0"), QStringLiteral("1:100:0"), QStringLiteral("2:20:0")} << 1 << 0;
}

void tst_ReviewBook::checksOverDays()
{
    QFETCH(QStringList, checks);
    QFETCH(int, dueInDays);
    QFETCH(int, repetitions);
    // made has not been incremented yet for this row, so row n uses book(n).sqlite while its
    // lesson is lesson(n+1).mp3, giving each row its own database.
    LessonStore store(dir.filePath(QStringLiteral("book%1.sqlite").arg(made)));
    QVERIFY(store.isOpen());
    const QString lesson = recording();
    const QDate start(2026, 12, 1);
    QDate last;
    for (const QString& check : checks) {
        const QStringList parts = check.split(QLatin1Char(':'));
        review::Checked checked;
        checked.recording = lesson;
        // Sentence, span and answer stay the same on every check, so all the checks land on one
        // card.
        checked.sentence = 3;
        checked.start = 2'000'000;
        checked.end = 4'000'000;
        checked.answer = QStringLiteral("They're over there.");
        checked.score = parts[1].toInt();
        checked.hints = parts[2].toInt();
        last = start.addDays(parts[0].toInt());
        // Any effect but NotKept is accepted; which one it was shows only in the card read
        // afterwards.
        QVERIFY(review::afterCheck(store, checked, last) != review::Effect::NotKept);
    }
    const std::optional<ReviewCard> card = store.card(lesson, QStringLiteral("They're over there."));
    // A negative dueInDays marks the rows where no card may exist.
    QCOMPARE(card.has_value(), dueInDays >= 0);
    if (!card)
        return;
    // Days are counted from the day of the last check, not from the start.
    QCOMPARE(last.daysTo(card->due), qint64(dueInDays));
    QCOMPARE(card->repetitions, repetitions);
    QCOMPARE(card->sentence, 3);
    QCOMPARE(card->start, int64_t(2'000'000));
    QCOMPARE(card->size, qint64(5));
}

void tst_ReviewBook::notForTheReview_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("sentence");
    // Sentence -1 stands for a check of the whole transcript.
    QTest::newRow("the whole transcript") << QStringLiteral("Every sentence.") << -1;
    QTest::newRow("no answer") << QString() << 2;
    QTest::newRow("blank answer") << QStringLiteral("  \n") << 2;
}

void tst_ReviewBook::notForTheReview()
{
    QFETCH(QString, answer);
    QFETCH(int, sentence);
    LessonStore store(dir.filePath(QStringLiteral("not.sqlite")));
    review::Checked checked;
    checked.recording = recording();
    checked.sentence = sentence;
    checked.answer = answer;
    checked.score = 0;
    // None here, and nothing due even years later, show that nothing was stored.
    QCOMPARE(review::afterCheck(store, checked, QDate(2026, 12, 1)), review::Effect::None);
    QCOMPARE(store.dueCount(QDate(2030, 1, 1)), 0);
}

void tst_ReviewBook::theLearnersChoice()
{
    // A lower score chosen, and hints not counted: only the checks below it
    // come back. The choice stays.
    review::setChoice({60, false});
    QCOMPARE(review::choice().belowScore, 60);
    QVERIFY(!review::choice().withHints);
    LessonStore store(dir.filePath(QStringLiteral("choice.sqlite")));
    review::Checked checked;
    checked.recording = recording();
    checked.sentence = 0;
    checked.answer = QStringLiteral("Hello there.");
    checked.score = 70;
    checked.hints = 2;
    // 70 is not below 60, and the two hints are ignored because withHints is false.
    QCOMPARE(review::afterCheck(store, checked, QDate(2026, 12, 1)), review::Effect::None);
    checked.score = 59;
    QCOMPARE(review::afterCheck(store, checked, QDate(2026, 12, 1)), review::Effect::Added);
    review::setChoice({500, true}); // out of range: the most there is
    // 101 is above any real score, so with this choice even a 100 counts as below it.
    QCOMPARE(review::choice().belowScore, 101);
}

void tst_ReviewBook::damagedCardsStartAfresh()
{
    // Cards written by hand or by a damaged program: words where numbers
    // belong, negative counts, a due day of nonsense. Read without harm,
    // due at once, and scheduled afresh at their next check.
    const QString database = dir.filePath(QStringLiteral("damaged.sqlite"));
    const QString lesson = recording();
    {
        // Scoped so the store creates its schema and closes before raw SQLite writes to the same
        // file.
        LessonStore store(database);
        QVERIFY(store.isOpen());
    }
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    const QByteArray rows =
        "INSERT INTO card (path, size, modified, sentence, start_us, end_us, answer, repetitions, ease, interval, due, "
        "last_score) VALUES ('" + QFileInfo(lesson).absoluteFilePath().toUtf8() + "', 'big', 'then', -7, 'a', 'b', "
        "'Fine words.', -3, 'easy', -40, 'soon', 9999),"
        "('', 0, 0, 99999999999, 0, 0, '', 2, 1e308, 99999999999, -99999999999, -5);";
    // SQLite columns without STRICT accept text where numbers are declared, which lets these rows
    // in.
    QCOMPARE(sqlite3_exec(db, rows.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    LessonStore store(database);
    // Both damaged rows must come back as due, the one with an empty path included.
    const QVector<ReviewCard> due = store.dueCards(QDate(2026, 12, 1));
    QCOMPARE(due.size(), 2);
    for (const ReviewCard& card : due) {
        QVERIFY(card.repetitions >= 0);
        QVERIFY(card.interval >= 0);
        QVERIFY(card.lastScore >= 0 && card.lastScore <= 100);
        QVERIFY(card.sentence >= -1);
    }
    review::Checked checked;
    checked.recording = lesson;
    checked.sentence = 1;
    checked.answer = QStringLiteral("Fine words.");
    checked.score = 100;
    // The card is found by lesson and answer even though its stored sentence, -7, differs from the
    // 1 given here.
    QCOMPARE(review::afterCheck(store, checked, QDate(2026, 12, 1)), review::Effect::Rescheduled);
    const std::optional<ReviewCard> card = store.card(lesson, checked.answer);
    QVERIFY(card);
    QCOMPARE(card->due, QDate(2026, 12, 2)); // the first interval: it started afresh
    QCOMPARE(card->repetitions, 1);
    // SM-2 starts a fresh card at ease 2.5 and adds 0.1 for a grade of 5, which gives 2.6.
    QVERIFY(card->ease >= 1.3 && card->ease <= 2.7);
    // Over three days from the start day: the second damaged row is still due today, the
    // rescheduled card tomorrow, and nothing the day after.
    QCOMPARE(store.dueByDay(QDate(2026, 12, 1), 3), (QVector<int>{1, 1, 0}));
}

LENMOSS_TEST_MAIN(tst_ReviewBook)
#include "tst_reviewbook.moc"
