#include "pictureschedule.h"
#include "testmain.h"

#include <QTest>

namespace {

// One thing that happens to the schedule, at a time in milliseconds.
struct Event {
    enum Kind { Show, ShowAfterSeek, DueIn, Resume, Position, PausedPosition } kind;
    int ms = 0;
    double value = 0.0;    // Show: the picture's time; DueIn: the wait; Resume: the position
    double expected = 0.0; // Show: the wait it gives; Position: the position
};

Event show(int ms, double pts, double wait) { return {Event::Show, ms, pts, wait}; }
Event showAfterSeek(int ms, double pts, double wait) { return {Event::ShowAfterSeek, ms, pts, wait}; }
Event dueIn(int ms, double wait) { return {Event::DueIn, ms, wait}; }
Event resume(int ms, double position) { return {Event::Resume, ms, position}; }
Event position(int ms, double expected) { return {Event::Position, ms, 0.0, expected}; }
Event pausedPosition(int ms, double expected) { return {Event::PausedPosition, ms, 0.0, expected}; }

int64_t us(int ms)
{
    return 1000000000LL + ms * 1000LL; // anywhere on the steady clock
}

} // namespace

Q_DECLARE_METATYPE(QVector<Event>)

// The pictures by the wall clock: their pace, a late timer, seeks, loops,
// another frame rate, the sound's word, and a pause.
class tst_PictureSchedule : public QObject
{
    Q_OBJECT
private slots:
    void follows_data();
    void follows();
};

void tst_PictureSchedule::follows_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::newRow("steady pace") << QVector<Event>{show(0, 0.0, 0.04), show(40, 0.04, 0.04), show(80, 0.08, 0.04)};
    // The first picture took 300 ms to decode: the next ones keep their
    // pace from it instead of hurrying to make up for it.
    QTest::newRow("slow first picture")
        << QVector<Event>{show(300, 0.0, 0.04), show(340, 0.04, 0.04), show(380, 0.08, 0.04)};
    // The timer came 30 ms late: the next picture comes sooner.
    QTest::newRow("late timer catches up")
        << QVector<Event>{show(0, 0.0, 0.04), show(70, 0.04, 0.01), show(80, 0.08, 0.04)};
    QTest::newRow("far behind, 10 ms at least")
        << QVector<Event>{show(0, 0.0, 0.04), show(200, 0.04, 0.01), show(210, 0.08, 0.01)};
    // A seek's target is no frame duration from the picture before.
    QTest::newRow("seek starts again from now")
        << QVector<Event>{show(0, 0.0, 0.04), show(40, 0.04, 0.04), showAfterSeek(500, 5.0, 0.04),
                          show(540, 5.04, 0.04)};
    QTest::newRow("loop back keeps the frame duration")
        << QVector<Event>{show(0, 0.0, 0.04), show(40, 0.04, 0.04), show(80, 0.0, 0.04), show(120, 0.04, 0.04)};
    QTest::newRow("gap of a second keeps the frame duration")
        << QVector<Event>{show(0, 0.0, 0.04), show(40, 0.04, 0.04), show(80, 3.0, 0.04)};
    QTest::newRow("30 pictures a second")
        << QVector<Event>{show(0, 0.0, 0.04), show(40, 1.0 / 30, 1.0 / 30), show(73, 2.0 / 30, 1.0 / 30 + 0.0003)};
    // The sound says when the next one is due; the pace goes on from there.
    QTest::newRow("due when the sound says")
        << QVector<Event>{show(0, 0.0, 0.04), dueIn(10, 0.02), show(30, 0.04, 0.04)};
    QTest::newRow("position between pictures")
        << QVector<Event>{show(1000, 2.0, 0.04), position(1025, 2.025), pausedPosition(1025, 2.0)};
    // Two seconds of pause: playing goes on from where it stood, and the
    // next picture is a frame duration away, not two seconds overdue.
    QTest::newRow("resume after a pause")
        << QVector<Event>{show(1000, 2.0, 0.04), pausedPosition(2000, 2.0), resume(3010, 2.0), position(3010, 2.0),
                          position(3110, 2.1), show(3050, 2.04, 0.04)};
}

void tst_PictureSchedule::follows()
{
    QFETCH(QVector<Event>, events);
    PictureSchedule schedule;
    schedule.reset(us(0));
    for (int i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const QByteArray where = QByteArray("event ") + QByteArray::number(i) + " at " + QByteArray::number(e.ms)
                                 + " ms";
        switch (e.kind) {
        case Event::Show:
        case Event::ShowAfterSeek: {
            const double wait = schedule.show(e.value, e.kind == Event::ShowAfterSeek, us(e.ms));
            QVERIFY2(qAbs(wait - e.expected) < 0.0005,
                     (where + ": waits " + QByteArray::number(wait) + " s, not " + QByteArray::number(e.expected))
                         .constData());
            break;
        }
        case Event::DueIn:
            schedule.dueIn(e.value, us(e.ms));
            break;
        case Event::Resume:
            schedule.resume(e.value, us(e.ms));
            break;
        case Event::Position:
        case Event::PausedPosition: {
            const double at = schedule.position(us(e.ms), e.kind == Event::PausedPosition);
            QVERIFY2(qAbs(at - e.expected) < 0.0005,
                     (where + ": at " + QByteArray::number(at) + " s, not " + QByteArray::number(e.expected))
                         .constData());
            break;
        }
        }
    }
}

LENMOSS_TEST_APPLESS_MAIN(tst_PictureSchedule)
#include "tst_pictureschedule.moc"
