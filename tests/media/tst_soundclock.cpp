/*
 * Drives a SoundClock through scripted steps and checks what it answers. Each row of answers is a
 * list of Steps replayed in order on one fresh clock, so earlier readings, holds and resets shape
 * the later answers. Step times are given in milliseconds and multiplied by 1000 before they reach
 * the clock. soundComing checks, on its own, whether pictures wait for the sound: the flag clears
 * at a reading and comes back at a reset.
 */
#include "soundclock.h"
#include "testmain.h"

#include <QTest>

namespace {

// One thing that happens to the clock, at a time in milliseconds.
struct Step {
    // Kind picks which clock call the step makes; the fields after ms matter only for Publish and
    // the two Ask kinds.
    enum Kind { Publish, Ask, AskPaused, Hold, Release, Reset } kind;
    int ms = 0;
    double seconds = 0.0; // Publish: the reading; Ask: the answer expected (-1: no clock)
    int generation = 0;
    // The default 1e9 keeps the cap on what the device was given out of reach, unless a row sets
    // it lower, as 10.05 does.
    double writtenEnd = 1e9;
    double speed = 1.0;
};

Step publish(int ms, double seconds, int generation, double speed = 1.0, double writtenEnd = 1e9)
{
    // The braces follow the field order, so writtenEnd comes before speed even though the
    // parameters list them the other way round.
    return {Step::Publish, ms, seconds, generation, writtenEnd, speed};
}
Step ask(int ms, double seconds, int generation = 1) { return {Step::Ask, ms, seconds, generation}; }
Step askPaused(int ms, double seconds, int generation = 1) { return {Step::AskPaused, ms, seconds, generation}; }
Step hold(int ms) { return {Step::Hold, ms}; }
Step release() { return {Step::Release}; }

} // namespace

// Needed so that QVector<Step> can be the type of a QTest data column.
Q_DECLARE_METATYPE(QVector<Step>)

// Where the sound is between the device's readings: its pace, its speed,
// pauses, loop rounds, seeks and a device that stalls.
class tst_SoundClock : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void soundComing();
};

void tst_SoundClock::answers_data()
{
    QTest::addColumn<QVector<Step>>("steps");
    QTest::newRow("runs at the device's pace between readings") << QVector<Step>{publish(0, 10.0, 1), ask(100, 10.1)};
    QTest::newRow("never past what the device was given")
        << QVector<Step>{publish(0, 10.0, 1, 1.0, 10.05), ask(100, 10.05)};
    // 100 ms at speed 0.7 covers 0.07 s of file time: 10.0 + 0.07 = 10.07.
    QTest::newRow("slowed, less file time a second") << QVector<Step>{publish(0, 10.0, 1, 0.7), ask(100, 10.07)};
    QTest::newRow("a speed change between readings")
        << QVector<Step>{publish(0, 10.0, 1), ask(100, 10.1), publish(100, 10.1, 1, 0.5), ask(200, 10.15)};
    QTest::newRow("paused at the end of a segment: the readings rule")
        << QVector<Step>{publish(0, 10.0, 1), askPaused(300, 10.0), publish(310, 10.02, 1), askPaused(400, 10.02)};
    QTest::newRow("a learner's pause holds where it was asked for")
        << QVector<Step>{publish(0, 10.0, 1), hold(50), publish(60, 10.06, 1), askPaused(400, 10.05)};
    QTest::newRow("played on after the pause, from the device")
        << QVector<Step>{publish(0, 10.0, 1), hold(50), release(), publish(100, 10.06, 1), ask(150, 10.11)};
    QTest::newRow("a reading that lags never takes the clock back")
        << QVector<Step>{publish(0, 10.0, 1), ask(100, 10.1), publish(100, 10.08, 1), ask(101, 10.1)};
    QTest::newRow("a loop's jump back is a new round")
        << QVector<Step>{publish(0, 12.0, 1), ask(50, 12.05), publish(60, 10.0, 2), ask(70, 10.01, 2)};
    QTest::newRow("a seek within the round is taken as it is")
        << QVector<Step>{publish(0, 12.0, 1), ask(50, 12.05), publish(60, 11.0, 1), ask(60, 11.0)};
    QTest::newRow("a device that stalled is no clock")
        << QVector<Step>{publish(0, 10.0, 1), ask(500, 10.5), ask(501, -1)};
    QTest::newRow("no reading yet") << QVector<Step>{ask(0, -1)};
    QTest::newRow("forgotten at a new start")
        << QVector<Step>{publish(0, 10.0, 1), Step{Step::Reset}, ask(10, -1)};
    QTest::newRow("an invalid reading stops the clock")
        << QVector<Step>{publish(0, 10.0, 1), Step{Step::Publish, 10, 0.0, 0}, ask(20, -1)};
}

void tst_SoundClock::answers()
{
    QFETCH(QVector<Step>, steps);
    SoundClock clock;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const int64_t at = int64_t(step.ms) * 1000;
        switch (step.kind) {
        case Step::Publish: {
            SoundClock::Reading reading;
            // A generation above zero is what makes a reading valid, so rows need no separate
            // flag.
            reading.valid = step.generation > 0;
            reading.seconds = step.seconds;
            reading.generation = step.generation;
            reading.at = at;
            reading.writtenEnd = step.writtenEnd;
            reading.speed = step.speed;
            clock.publish(reading);
            break;
        }
        case Step::Ask:
        case Step::AskPaused: {
            double seconds = 0.0;
            int generation = 0;
            // The second argument tells the clock that playback is paused; seconds and generation
            // are filled only for the check when it runs.
            const bool running = clock.heard(at, step.kind == Step::AskPaused, seconds, generation);
            const QString text = QStringLiteral("step %1: %2 s, round %3").arg(i).arg(running ? seconds : -1).arg(generation);
            // A negative expected value in the row means no clock is expected.
            QVERIFY2(running == (step.seconds >= 0), qPrintable(text));
            if (running) {
                QVERIFY2(qAbs(seconds - step.seconds) < 1e-9, qPrintable(text));
                QCOMPARE(generation, step.generation);
            }
            break;
        }
        case Step::Hold:
            clock.hold(at);
            break;
        case Step::Release:
            clock.release();
            break;
        case Step::Reset:
            clock.reset();
            break;
        }
    }
}

void tst_SoundClock::soundComing()
{
    // Until the device first reports, the pictures wait for the sound,
    // unless there is no device at all.
    SoundClock clock;
    QVERIFY(clock.soundComing());
    SoundClock::Reading reading;
    reading.valid = true;
    // Any valid reading is enough to end the wait; its other fields are left at their defaults.
    clock.publish(reading);
    QVERIFY(!clock.soundComing());
    clock.reset();
    QVERIFY(clock.soundComing());
    clock.setSilent();
    QVERIFY(!clock.soundComing());
}

LENMOSS_TEST_GUILESS_MAIN(tst_SoundClock)
#include "tst_soundclock.moc"
