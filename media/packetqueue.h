#ifndef PACKETQUEUE_H
#define PACKETQUEUE_H

#include "avhandles.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// First-in-first-out list of demultiplexed packets between the demuxer
// (the one producer) and a decoding thread (the one consumer).
//
// Threads: put() and flush() run on the producer, get() on the consumer.
// `mutex` guards `packets`; `condition` is signalled on every put. The two
// counters are written under the mutex and are atomics so that the producer
// can read byteSize() for flow control without taking the lock. (The
// standard library's lock and condition, not Qt's: ThreadSanitizer sees
// them, where it cannot see a QWaitCondition release its QMutex.)
//
// The flush packet is one process-wide packet; after a seek the producer
// flush()es the queue, which empties it and queues the flush packet to tell
// the decoder to reset. It is recognised by its payload pointer alone.
class PacketQueue
{
public:
    PacketQueue();
    ~PacketQueue();

    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Queues a reference to the packet's payload (made private first when the
    // packet does not own it). The caller keeps its own reference.
    bool put(const AVPacket* packet);
    // Moves the oldest packet into `out`, which must be blank; the caller
    // owns it and unrefs it after use. Without `block` an empty queue gives
    // false at once; with it, the call waits for the next put.
    bool get(AVPacket* out, bool block);
    void flush();

    // What the queued packets hold: their payloads, and for each packet its
    // own bookkeeping (packetOverhead), so that even packets without a
    // payload count against the producer's limit.
    int byteSize() const { return bytes.load(); }
    static constexpr int packetOverhead = static_cast<int>(sizeof(AVPacket));
    // How many times the queue was flushed. A flush leaves only its flush
    // packet queued; a consumer that noted this count when it last took one
    // and now sees a larger one holds data from before a seek.
    int flushCount() const { return flushes.load(); }
    int packetCount() const { return count.load(); }

    static const AVPacket* flushPacket();
    static bool isFlushPacket(const AVPacket* packet);

private:
    void clear();

    std::deque<av::PacketPtr> packets;
    std::atomic<int> count{0};
    std::atomic<int> bytes{0};
    std::atomic<int> flushes{0};
    mutable std::mutex mutex;
    std::condition_variable condition;
};

#endif // PACKETQUEUE_H
