/*
 * Tests the review schedule. review::grade turns a check's score and hints into an SM-2 quality
 * from 0 to 5. review::firstCard and review::scheduled step a card's ease, interval and due day.
 * intervals feeds a run of grades, reviewing the card on each due day. odd_cards feeds cards with
 * broken ease or interval values and checks they come out finite, at or above the parameters'
 * least ease, and capped at a year.
 */
#include "scheduler.h"
#include "testmain.h"

#include <QTest>

#include <cmath>
#include <limits>

// The review's schedule: the grade of a check, and the intervals a run of
// grades gives (SM-2, worked by hand from its rules).
class tst_Scheduler : public QObject
{
    Q_OBJECT
private slots:
    void grades_data();
    void grades();
    void intervals_data();
    void intervals();
    void odd_cards_data();
    void odd_cards();
};

void tst_Scheduler::grades_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("hints");
    QTest::addColumn<int>("grade");
    // The score bounds read off these rows are 90 for grade 4, 75 for 3, 50 for 2 and 25 for 1;
    // only 100 with no hints gives 5.
    QTest::newRow("all right") << 100 << 0 << 5;
    QTest::newRow("one word wrong in ten") << 90 << 0 << 4;
    QTest::newRow("just under good") << 89 << 0 << 3;
    QTest::newRow("just passed") << 75 << 0 << 3;
    QTest::newRow("just missed") << 74 << 0 << 2;
    QTest::newRow("half") << 50 << 0 << 2;
    QTest::newRow("under half") << 49 << 0 << 1;
    QTest::newRow("a quarter") << 25 << 0 << 1;
    QTest::newRow("nearly nothing") << 24 << 0 << 0;
    QTest::newRow("all right with a hint") << 100 << 1 << 4;
    // One hint takes a pass of 80 down to grade 2, below passing.
    QTest::newRow("passed with a hint is wrong") << 80 << 1 << 2;
    QTest::newRow("every hint") << 100 << 9 << 0;
    // Out-of-range scores and negative hints act like the nearest bound.
    QTest::newRow("a score past 100") << 130 << 0 << 5;
    QTest::newRow("a score below 0") << -4 << 0 << 0;
    QTest::newRow("hints below 0") << 100 << -3 << 5;
}

void tst_Scheduler::grades()
{
    QFETCH(int, score);
    QFETCH(int, hints);
    QFETCH(int, grade);
    QCOMPARE(review::grade(score, hints), grade);
}

void tst_Scheduler::intervals_data()
{
    QTest::addColumn<QVector<int>>("grades");
    QTest::addColumn<QVector<int>>("days"); // the interval after each
    QTest::addColumn<double>("ease");       // at the end
    // Perfect: ease 2.5 → 2.6 → 2.7 → 2.8 → 2.9; 1, 6, 6 × 2.7, 16 × 2.8.
    QTest::newRow("right every time") << QVector<int>{5, 5, 5, 5} << QVector<int>{1, 6, 16, 45} << 2.9;
    // Grade 3 costs 0.14 of ease each time: 2.36, 2.22, 2.08, 1.94.
    QTest::newRow("just passed every time") << QVector<int>{3, 3, 3, 3} << QVector<int>{1, 6, 13, 27} << 1.94;
    // A wrong answer starts over at one day, with 0.54 less ease.
    QTest::newRow("a miss starts over") << QVector<int>{5, 5, 5, 1, 5, 5}
                                        << QVector<int>{1, 6, 16, 1, 1, 6} << 2.46;
    // Missed again and again, the ease stops at 1.3.
    QTest::newRow("the ease has a floor") << QVector<int>{0, 0, 0, 5, 5, 5}
                                          << QVector<int>{1, 1, 1, 1, 6, 9} << 1.6;
}

void tst_Scheduler::intervals()
{
    QFETCH(QVector<int>, grades);
    QFETCH(QVector<int>, days);
    QFETCH(double, ease);
    const QDate start(2026, 12, 15);
    QDate today = start;
    review::Card card = review::firstCard(today);
    // A new card is due the day after it is made.
    QCOMPARE(card.due, start.addDays(1));
    QVector<int> got;
    for (int quality : grades) {
        card = review::scheduled(card, quality, today);
        got << card.interval;
        QCOMPARE(card.due, today.addDays(card.interval));
        today = card.due; // reviewed the day it is due
    }
    QCOMPARE(got, days);
    // Compared with a tolerance because the ease steps are sums of binary floating-point values.
    QVERIFY2(std::abs(card.ease - ease) < 1e-9, qPrintable(QString::number(card.ease, 'g', 12)));
}

void tst_Scheduler::odd_cards_data()
{
    QTest::addColumn<double>("ease");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<int>("days");
    // 300 x 2.5 = 750 days, cut to 365.
    QTest::newRow("a year at most") << 2.5 << 300 << 6 << 365;
    // The ease resets to 2.5, so the interval is 10 x 2.5 = 25.
    QTest::newRow("an ease that is not a number starts afresh") << std::numeric_limits<double>::quiet_NaN() << 10 << 3
                                                               << 25;
    QTest::newRow("an ease below the floor starts afresh") << 0.2 << 10 << 3 << 25;
    // Read as 1 day: 1 x 2.5 = 2.5, rounded to 3.
    QTest::newRow("an interval of 0 counts as a day") << 2.5 << 0 << 4 << 3;
}

void tst_Scheduler::odd_cards()
{
    // Cards as a damaged or older database may keep them.
    QFETCH(double, ease);
    QFETCH(int, interval);
    QFETCH(int, repetitions);
    QFETCH(int, days);
    review::Card card;
    card.ease = ease;
    card.interval = interval;
    card.repetitions = repetitions;
    const review::Card next = review::scheduled(card, 5, QDate(2026, 1, 1));
    QCOMPARE(next.interval, days);
    // isfinite fails on NaN, so a broken ease may not pass through to the next card.
    QVERIFY(std::isfinite(next.ease) && next.ease >= review::parameters().leastEase);
}

// Uses the GUI-less entry point from testmain.h, since these tests draw nothing.
LENMOSS_TEST_GUILESS_MAIN(tst_Scheduler)
#include "tst_scheduler.moc"
