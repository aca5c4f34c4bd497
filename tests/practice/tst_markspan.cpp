/*
 * Checks MarkSpan, which maps a media position to its fraction of the span [start, end] and back.
 * It also checks the free function sliderClick, which turns a click at a fraction of the slider,
 * with the loop marks in and out, into an action: seek, move a mark, or nothing. The rows include
 * spans that start far from 0, and a span of no length.
 */
#include "markspan.h"
#include "testmain.h"

#include <QTest>

class tst_MarkSpan : public QObject
{
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
    void noLength();
    void sliderClick_data();
    void sliderClick();
};

void tst_MarkSpan::mapping_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<double>("fraction");
    // (500 - 0) / (1000 - 0) = 0.5.
    QTest::newRow("start 0, middle") << qint64(0) << qint64(1000) << qint64(500) << 0.5;
    QTest::newRow("start 0, end") << qint64(0) << qint64(1000) << qint64(1000) << 1.0;
    // Broadcast recordings: stamps start late; the span is still [start, end].
    QTest::newRow("late start, its start") << qint64(4500000) << qint64(4590000) << qint64(4500000) << 0.0;
    // (4522500 - 4500000) / (4590000 - 4500000) = 22500 / 90000 = 0.25.
    QTest::newRow("late start, a quarter") << qint64(4500000) << qint64(4590000) << qint64(4522500) << 0.25;
    QTest::newRow("late start, end") << qint64(4500000) << qint64(4590000) << qint64(4590000) << 1.0;
}

void tst_MarkSpan::mapping()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, position);
    QFETCH(double, fraction);
    const MarkSpan span{start, end};
    QCOMPARE(span.fraction(position), fraction);
    // The same row is checked both ways, so position(fraction(p)) must give back p for each of
    // these positions.
    QCOMPARE(span.position(fraction), position);
}

void tst_MarkSpan::noLength()
{
    // A file whose duration is 0: every fraction is 0, nothing divides by 0.
    const MarkSpan span{700, 700};
    // Any position in a span of no length maps to 0, even one past its end, such as 900.
    QCOMPARE(span.fraction(700), 0.0);
    QCOMPARE(span.fraction(900), 0.0);
    QCOMPARE(span.position(0.5), qint64(700));
    // The leading :: is needed because the test slot named sliderClick hides the free function
    // inside the class. With both marks at 700 and a span of no length, no click does anything.
    QCOMPARE(int(::sliderClick(0.5, 700, 700, span).action), int(SliderClick::Nothing));
}

void tst_MarkSpan::sliderClick_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<qint64>("markIn");
    QTest::addColumn<qint64>("markOut");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<qint64>("position");
    // The action column holds ints, because the enum values are cast to int before they are
    // compared.
    const int seek = SliderClick::Seek;
    const int in = SliderClick::MoveMarkIn;
    const int out = SliderClick::MoveMarkOut;
    const int nothing = SliderClick::Nothing;
    // Span [start, start + 1000].
    QTest::newRow("no loop, inside") << 0.3 << qint64(0) << qint64(1000) << qint64(0) << seek << qint64(300);
    // A click that lands on a mark does nothing; the position column is then 0 and is never
    // compared.
    QTest::newRow("no loop, the left end") << 0.0 << qint64(0) << qint64(1000) << qint64(0) << nothing << qint64(0);
    QTest::newRow("no loop, the right end") << 1.0 << qint64(0) << qint64(1000) << qint64(0) << nothing << qint64(0);
    QTest::newRow("inside the loop") << 0.5 << qint64(200) << qint64(700) << qint64(0) << seek << qint64(500);
    // 0.1 of the span is 100, before the mark in at 200, so the mark in moves there.
    QTest::newRow("before the loop") << 0.1 << qint64(200) << qint64(700) << qint64(0) << in << qint64(100);
    // 0.9 gives 900, after the mark out at 700, so the mark out moves there.
    QTest::newRow("after the loop") << 0.9 << qint64(200) << qint64(700) << qint64(0) << out << qint64(900);
    QTest::newRow("exactly at the mark in") << 0.2 << qint64(200) << qint64(700) << qint64(0) << nothing << qint64(0);
    QTest::newRow("exactly at the mark out") << 0.7 << qint64(200) << qint64(700) << qint64(0) << nothing << qint64(0);
    // The span is [5000, 6000], so 0.1 gives 5000 + 100 = 5100, before the mark in at 5200.
    QTest::newRow("late start, before the loop") << 0.1 << qint64(5200) << qint64(5700) << qint64(5000) << in << qint64(5100);
    QTest::newRow("late start, inside") << 0.5 << qint64(5200) << qint64(5700) << qint64(5000) << seek << qint64(5500);
    // A mark in at -5 lies before the span, so 100 is between the marks and the click seeks.
    QTest::newRow("marks outside the span") << 0.1 << qint64(-5) << qint64(700) << qint64(0) << seek << qint64(100);
}

void tst_MarkSpan::sliderClick()
{
    QFETCH(double, f);
    QFETCH(qint64, markIn);
    QFETCH(qint64, markOut);
    QFETCH(qint64, start);
    QFETCH(int, action);
    QFETCH(qint64, position);
    // Every row's span is 1000 long from its start.
    const SliderClick click = ::sliderClick(f, markIn, markOut, MarkSpan{start, start + 1000});
    QCOMPARE(int(click.action), action);
    // The position has no meaning for Nothing, so it is compared only for the other actions.
    if (action != SliderClick::Nothing)
        QCOMPARE(click.position, position);
}

LENMOSS_TEST_APPLESS_MAIN(tst_MarkSpan)
#include "tst_markspan.moc"
