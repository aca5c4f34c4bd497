#include "playedtimeline.h"
#include "testmain.h"

#include <QTest>

// Which media time the device plays, from the pieces it was given: at any
// pace, across a loop's jump back, and where a piece was cut short.
class tst_PlayedTimeline : public QObject
{
    Q_OBJECT
private slots:
    void mapsPlayedFramesToMediaTime_data();
    void mapsPlayedFramesToMediaTime();
    void emptyIsNoClock();
    void flushCutsWhatFollows();
};

void tst_PlayedTimeline::mapsPlayedFramesToMediaTime_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("generation");
    // 0-48000: 1.0 s to 2.0 s at 1.0; 48000-96000: 2.0 s to 2.7 s at 0.7;
    // 96000-144000: the loop's next round, back at 1.0 s; the piece given
    // at 144000 was cut short at 150000 by one that replaced it.
    QTest::newRow("start") << qint64(0) << 1.0 << 0;
    QTest::newRow("plain, half way") << qint64(24000) << 1.5 << 0;
    QTest::newRow("slowed, half way") << qint64(72000) << 2.35 << 0;
    QTest::newRow("the next round") << qint64(96000) << 1.0 << 1;
    QTest::newRow("into the next round") << qint64(120000) << 1.35 << 1;
    QTest::newRow("the cut piece") << qint64(147000) << 1.7625 << 1;
    QTest::newRow("the piece after it") << qint64(150000) << 5.0 << 2;
    QTest::newRow("past all that was given") << qint64(500000) << 6.0 << 2;
}

void tst_PlayedTimeline::mapsPlayedFramesToMediaTime()
{
    QFETCH(qint64, frame);
    QFETCH(double, seconds);
    QFETCH(int, generation);
    PlayedTimeline timeline;
    timeline.add(0, 48000, 1.0, 2.0, 0);
    timeline.add(48000, 48000, 2.0, 2.7, 0);
    timeline.add(96000, 48000, 1.0, 1.7, 1);
    timeline.add(144000, 48000, 1.7, 2.7, 1);
    timeline.add(150000, 48000, 5.0, 6.0, 2);
    const PlayedTimeline::Point point = timeline.at(frame);
    QVERIFY(point.valid);
    QVERIFY2(qAbs(point.seconds - seconds) < 1e-9, qPrintable(QString::number(point.seconds)));
    QCOMPARE(point.generation, generation);
    QCOMPARE(timeline.end().seconds, 6.0);
}

void tst_PlayedTimeline::emptyIsNoClock()
{
    PlayedTimeline timeline;
    QVERIFY(!timeline.at(0).valid);
    QVERIFY(!timeline.end().valid);
    timeline.add(0, 0, 1.0, 2.0, 0); // nothing given
    QVERIFY(!timeline.at(0).valid);
}

void tst_PlayedTimeline::flushCutsWhatFollows()
{
    // The device dropped what it held from frame 60000 on: the pieces end
    // there, and what is given next continues from it.
    PlayedTimeline timeline;
    timeline.add(0, 48000, 1.0, 2.0, 0);
    timeline.add(48000, 48000, 2.0, 3.0, 0);
    timeline.cutAt(60000);
    QCOMPARE(timeline.end().seconds, 2.25);
    timeline.cutAt(30000);
    QCOMPARE(timeline.end().seconds, 1.625);
    timeline.add(30000, 48000, 20.0, 21.0, 1);
    QCOMPARE(timeline.at(20000).seconds, 1.0 + 20000.0 / 48000.0);
    QCOMPARE(timeline.at(54000).seconds, 20.5);
    QCOMPARE(timeline.at(54000).generation, 1);
}

LENMOSS_TEST_GUILESS_MAIN(tst_PlayedTimeline)
#include "tst_playedtimeline.moc"
