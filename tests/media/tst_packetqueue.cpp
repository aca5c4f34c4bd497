/*
 * Tests the packet queue that sits between a reader and a decoder. Each test builds
 * reference-counted packets with makePacket, puts them in, and takes copies out with get() into a
 * caller-owned packet. The tests check that order is kept and that byteSize counts each payload
 * plus packetOverhead per packet. They also check that flush() empties the queue but leaves one
 * shared flush packet, and that this flush packet wakes a consumer blocked in get().
 */
#include "packetqueue.h"
#include "testmain.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <cstring>

namespace {

// A reference-counted packet holding `payload`.
av::PacketPtr makePacket(const QByteArray& payload, int64_t dts = 0)
{
    av::PacketPtr packet(av_packet_alloc());
    // On failure this returns an empty pointer, so a test that uses the result would fail on it
    // rather than on the queue.
    if (av_new_packet(packet.get(), static_cast<int>(payload.size())) < 0)
        return {};
    std::memcpy(packet->data, payload.constData(), static_cast<size_t>(payload.size()));
    packet->dts = dts;
    // Setting pts equal to dts lets either stamp show the order the packets were put in.
    packet->pts = dts;
    return packet;
}

// The copy is sized by packet->size, so a packet with size 0 gives an empty array whatever its
// data pointer holds.
QByteArray payloadOf(const AVPacket* packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
}

} // namespace

class tst_PacketQueue : public QObject
{
    Q_OBJECT
private slots:
    void getWithoutBlockingOnEmptyQueue();
    void keepsOrderAndCountsBytes();
    void ownsACopyOfBorrowedPayload();
    void flushEmptiesAndQueuesTheFlushPacket();
    void flushWakesABlockedConsumer();
    void flushPacketIsKnownByIdentityNotContents();
    void endMarkersAreQueuedWithoutPayload();
};

void tst_PacketQueue::getWithoutBlockingOnEmptyQueue()
{
    PacketQueue queue;
    av::PacketPtr out(av_packet_alloc());
    QVERIFY(!queue.get(out.get(), false));
    QCOMPARE(queue.packetCount(), 0);
}

void tst_PacketQueue::keepsOrderAndCountsBytes()
{
    PacketQueue queue;
    const QList<QByteArray> payloads{"first", "second packet", "x"};
    for (int i = 0; i < payloads.size(); ++i) {
        av::PacketPtr packet = makePacket(payloads[i], i);
        // put() takes its own reference, so the packet dropped at the end of each loop pass stays
        // readable in the queue.
        QVERIFY(queue.put(packet.get()));
    } // the caller's references are gone; the queue keeps its own
    QCOMPARE(queue.packetCount(), 3);
    // The payloads are 5, 13 and 1 bytes, 19 in all, and each of the three packets adds
    // packetOverhead on top.
    QCOMPARE(queue.byteSize(), 5 + 13 + 1 + 3 * PacketQueue::packetOverhead);

    av::PacketPtr out(av_packet_alloc());
    for (int i = 0; i < payloads.size(); ++i) {
        QVERIFY(queue.get(out.get(), false));
        QCOMPARE(payloadOf(out.get()), payloads[i]);
        QCOMPARE(out->dts, int64_t(i));
        av_packet_unref(out.get());
    }
    QCOMPARE(queue.packetCount(), 0);
    QCOMPARE(queue.byteSize(), 0);
}

void tst_PacketQueue::ownsACopyOfBorrowedPayload()
{
    // A packet that does not own its payload (no buffer reference) must be
    // copied: the producer reuses its buffer right after put().
    char buffer[8] = "abcdefg";
    av::PacketPtr borrowed(av_packet_alloc());
    borrowed->data = reinterpret_cast<uint8_t*>(buffer);
    borrowed->size = 7;

    PacketQueue queue;
    QVERIFY(queue.put(borrowed.get()));
    // Overwriting and detaching the producer's buffer after put() proves the queue holds its own
    // copy: a kept pointer would read back "XXXXXXX".
    std::memcpy(buffer, "XXXXXXX", 7);
    borrowed->data = nullptr;

    av::PacketPtr out(av_packet_alloc());
    QVERIFY(queue.get(out.get(), false));
    QCOMPARE(payloadOf(out.get()), QByteArray("abcdefg"));
}

void tst_PacketQueue::flushEmptiesAndQueuesTheFlushPacket()
{
    PacketQueue queue;
    for (const char* text : {"one", "two", "three"}) {
        av::PacketPtr packet = makePacket(text);
        queue.put(packet.get());
    }
    // The three queued packets are dropped, and only the flush packet is left in their place.
    queue.flush();
    QCOMPARE(queue.packetCount(), 1);
    QCOMPARE(queue.byteSize(), PacketQueue::packetOverhead); // the flush packet has no payload

    av::PacketPtr out(av_packet_alloc());
    QVERIFY(queue.get(out.get(), false));
    QVERIFY(PacketQueue::isFlushPacket(out.get()));
    QCOMPARE(out->dts, AV_NOPTS_VALUE);
    av_packet_unref(out.get()); // harmless: the copy owns nothing
    QVERIFY(!queue.get(out.get(), false));

    // The shared flush packet survives every queue that carried it.
    QCOMPARE(PacketQueue::flushPacket()->data[0], uint8_t('F'));
}

void tst_PacketQueue::flushWakesABlockedConsumer()
{
    PacketQueue queue;
    std::atomic<bool> gotFlush{false};
    std::unique_ptr<QThread> consumer(QThread::create([&] {
        av::PacketPtr out(av_packet_alloc());
        if (queue.get(out.get(), true))
            gotFlush = PacketQueue::isFlushPacket(out.get());
    }));
    consumer->start();
    // The 100 ms wait lets the consumer reach the blocking get() before flush() is called, so the
    // wake-up is what gets tested.
    QTest::qWait(100);
    QVERIFY2(!consumer->isFinished(), "get() on an empty queue must block");

    queue.flush();
    QVERIFY(consumer->wait(5000));
    QVERIFY(gotFlush);
}

void tst_PacketQueue::flushPacketIsKnownByIdentityNotContents()
{
    av::PacketPtr lookalike = makePacket("F");
    // This packet copies the flush packet's first byte, its zero size and its missing time stamps,
    // so only a pointer-identity check can tell the two apart.
    lookalike->size = 0;
    lookalike->pts = lookalike->dts = AV_NOPTS_VALUE;
    QVERIFY(!PacketQueue::isFlushPacket(lookalike.get()));

    PacketQueue queue;
    QVERIFY(queue.put(lookalike.get()));
    av::PacketPtr out(av_packet_alloc());
    QVERIFY(queue.get(out.get(), false));
    QVERIFY(!PacketQueue::isFlushPacket(out.get()));
}

void tst_PacketQueue::endMarkersAreQueuedWithoutPayload()
{
    PacketQueue queue;
    av::PacketPtr data = makePacket("abc");
    queue.put(data.get());

    av::PacketPtr marker(av_packet_alloc());
    marker->dts = 12345;
    // A marker with no buffer must still be accepted by put().
    QVERIFY(queue.put(marker.get()));
    // No payload, but a packet all the same: markers queued without end
    // would fill the memory unseen by the producer's limit.
    QCOMPARE(queue.byteSize(), 3 + 2 * PacketQueue::packetOverhead);
    QCOMPARE(queue.packetCount(), 2);

    av::PacketPtr out(av_packet_alloc());
    // The first get() takes "abc". Unreferencing it before reusing out keeps its buffer from
    // leaking into the next get().
    queue.get(out.get(), false);
    av_packet_unref(out.get());
    QVERIFY(queue.get(out.get(), false));
    QVERIFY(out->data == nullptr);
    QCOMPARE(out->size, 0);
    // The marker comes out with its time stamp and no data.
    QCOMPARE(out->dts, int64_t(12345));
}

LENMOSS_TEST_GUILESS_MAIN(tst_PacketQueue)
#include "tst_packetqueue.moc"
