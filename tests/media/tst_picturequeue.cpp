#include "picturequeue.h"
#include "testmain.h"

#include <QTest>

#include <thread>

extern "C" {
#include <libavutil/pixfmt.h>
}

// The ring of pictures between the video thread and the display: the
// writer waits for room, gives up at a stop or a seek, the pictures from
// before a learner's seek are dropped, late ones are let go.
class tst_PictureQueue : public QObject
{
    Q_OBJECT
private slots:
    void writerWaitsForRoomUntilToldOtherwise_data();
    void writerWaitsForRoomUntilToldOtherwise();
    void picturesPassInOrderBetweenThreads();
    void seekDropsWhatWasQueuedBeforeIt();
    void lateOnesGoButTheLastStays();
};

namespace {

// Queues a picture stamped `pts`; false when no slot was given.
bool queue(PictureQueue& pictures, double pts)
{
    VideoPicture* slot = pictures.reserve([] { return false; }, [] { return false; });
    if (!slot)
        return false;
    slot->pts = pts;
    pictures.push();
    return true;
}

} // namespace

void tst_PictureQueue::writerWaitsForRoomUntilToldOtherwise_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("queuedAfter");
    // A stop empties the queue: nobody shows what is in it any more.
    QTest::newRow("stopped") << true << 0;
    // A seek makes the picture to come useless; the queued ones stay for
    // the display to drop or show.
    QTest::newRow("stale") << false << PictureQueue::depth;
}

void tst_PictureQueue::writerWaitsForRoomUntilToldOtherwise()
{
    QFETCH(bool, stop);
    QFETCH(int, queuedAfter);
    PictureQueue pictures;
    QVERIFY(pictures.allocate(8, 8, AV_PIX_FMT_RGB24));
    for (int i = 0; i < PictureQueue::depth; ++i)
        QVERIFY(queue(pictures, i));
    // Full: the writer waits, asking again and again, until told to give up.
    int asked = 0;
    const auto giveUpAfterTen = [&asked] { return ++asked > 10; };
    VideoPicture* slot = stop ? pictures.reserve(giveUpAfterTen, [] { return false; })
                              : pictures.reserve([] { return false; }, giveUpAfterTen);
    QVERIFY(slot == nullptr);
    QVERIFY2(asked > 10, "the writer gave up before it was told to");
    QCOMPARE(pictures.dropStale(), queuedAfter);
    // Room again: the writer gets its slot.
    if (queuedAfter > 0)
        pictures.pop();
    QVERIFY(queue(pictures, 9.0));
}

void tst_PictureQueue::picturesPassInOrderBetweenThreads()
{
    PictureQueue pictures;
    QVERIFY(pictures.allocate(8, 8, AV_PIX_FMT_RGB24));
    constexpr int total = 500;
    std::atomic<bool> stopped{false};
    std::thread writer([&] {
        for (int i = 0; i < total && !stopped; ++i) {
            VideoPicture* slot = pictures.reserve([&stopped] { return stopped.load(); }, [] { return false; });
            if (!slot)
                return;
            slot->pts = i;
            pictures.push();
        }
    });
    QVector<double> shown;
    QDeadlineTimer deadline(30000);
    while (shown.size() < total && !deadline.hasExpired()) {
        const int queued = pictures.dropStale();
        QVERIFY2(queued <= PictureQueue::depth, qPrintable(QString::number(queued)));
        if (queued == 0) {
            std::this_thread::yield();
            continue;
        }
        shown << pictures.front().pts;
        pictures.pop();
    }
    stopped = true;
    pictures.wakeAll();
    writer.join();
    QCOMPARE(shown.size(), total);
    for (int i = 0; i < total; ++i)
        QCOMPARE(shown[i], static_cast<double>(i));
}

void tst_PictureQueue::seekDropsWhatWasQueuedBeforeIt()
{
    PictureQueue pictures;
    QVERIFY(pictures.allocate(8, 8, AV_PIX_FMT_RGB24));
    QVERIFY(queue(pictures, 1.0));
    pictures.pop(); // shown
    QVERIFY(queue(pictures, 2.0));
    QVERIFY(queue(pictures, 3.0));
    pictures.setSeekPending(true);
    QVERIFY(pictures.isSeekPending());
    pictures.seekArrived();
    QVERIFY(!pictures.isSeekPending());
    QVERIFY(queue(pictures, 7.0)); // the seek's target
    QCOMPARE(pictures.dropStale(), 1);
    QCOMPARE(pictures.front().pts, 7.0);
    QVERIFY(pictures.next() == nullptr);
    // Dropped once: the next picture after the target stays.
    QVERIFY(queue(pictures, 7.04));
    QCOMPARE(pictures.dropStale(), 2);
    QVERIFY(pictures.next() != nullptr);
    QCOMPARE(pictures.next()->pts, 7.04);
}

void tst_PictureQueue::lateOnesGoButTheLastStays()
{
    PictureQueue pictures;
    QVERIFY(pictures.allocate(8, 8, AV_PIX_FMT_RGB24));
    for (double pts : {1.0, 2.0, 3.0})
        QVERIFY(queue(pictures, pts));
    // Late while the one after it is before 2.5: the first goes, not the second.
    pictures.dropLate([](const VideoPicture&, const VideoPicture& next) { return next.pts < 2.5; });
    QCOMPARE(pictures.front().pts, 2.0);
    QCOMPARE(pictures.dropStale(), 2);
    pictures.dropLate([](const VideoPicture&, const VideoPicture&) { return true; });
    QCOMPARE(pictures.dropStale(), 1);
    QCOMPARE(pictures.front().pts, 3.0);
    // The ids the view is told are the slots themselves.
    QCOMPARE(pictures.slot(pictures.frontId())->pts, 3.0);
    QVERIFY(pictures.slot(PictureQueue::slotCount) == nullptr);
    QVERIFY(pictures.slot(-1) == nullptr);
}

LENMOSS_TEST_GUILESS_MAIN(tst_PictureQueue)
#include "tst_picturequeue.moc"
