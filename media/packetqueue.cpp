/*
 * Implements the packet queue. put() wraps each packet in a node it owns and appends it under the
 * mutex. get() moves the oldest node's contents out to the consumer. flush() empties the list and
 * appends the one process-wide flush packet. That packet is made once with a one-byte payload held
 * by no reference-counted buffer, so its data pointer is unique and isFlushPacket() compares
 * pointers only.
 */
#include "packetqueue.h"

#include <QtGlobal>

namespace {

// The payload holds one byte but the size stays 0: only its address matters, and with no buf the
// packet owns no counted buffer.
AVPacket* makeFlushPacket()
{
    AVPacket* packet = av_packet_alloc();
    auto* payload = static_cast<uint8_t*>(av_malloc(1));
    if (!packet || !payload)
        qBadAlloc();
    payload[0] = 'F';
    packet->data = payload;
    packet->size = 0;
    return packet;
}

} // namespace

const AVPacket* PacketQueue::flushPacket()
{
    // Lives as long as the process; copies of it own nothing.
    static const AVPacket* const packet = makeFlushPacket();
    return packet;
}

bool PacketQueue::isFlushPacket(const AVPacket* packet)
{
    return packet && packet->data == flushPacket()->data;
}

PacketQueue::PacketQueue()
{
    // Creates the shared flush packet up front, so the first flush() does not have to make it.
    flushPacket();
}

PacketQueue::~PacketQueue()
{
    clear();
}

bool PacketQueue::put(const AVPacket* packet)
{
    av::PacketPtr node(av_packet_alloc());
    if (!node)
        qBadAlloc();

    if (isFlushPacket(packet) || (!packet->buf && !packet->data)) {
        // The flush packet and the payload-less end markers are queued as
        // they are: a reference would give them a fresh payload pointer.
        if (av_packet_copy_props(node.get(), packet) < 0)
            return false;
        node->data = packet->data;
        node->size = packet->size;
        node->stream_index = packet->stream_index;
    } else if (av_packet_ref(node.get(), packet) < 0) {
        return false;
    }

    {
        const std::lock_guard<std::mutex> locker(mutex);
        // Each node counts its payload plus packetOverhead, and get() subtracts the same sum, so
        // bytes returns to 0 when the queue empties.
        bytes += node->size + packetOverhead;
        packets.push_back(std::move(node));
        ++count;
    }
    condition.notify_all();
    return true;
}

bool PacketQueue::get(AVPacket* out, bool block)
{
    std::unique_lock<std::mutex> locker(mutex);
    for (;;) {
        if (!packets.empty()) {
            av::PacketPtr node = std::move(packets.front());
            packets.pop_front();
            --count;
            bytes -= node->size + packetOverhead;
            // The node's references pass to `out`, and the emptied node is freed when it leaves
            // scope.
            av_packet_move_ref(out, node.get());
            return true;
        }
        if (!block)
            return false;
        // A spurious wake-up only loops back to check the list again.
        condition.wait(locker);
    }
}

void PacketQueue::clear()
{
    const std::lock_guard<std::mutex> locker(mutex);
    packets.clear();
    count = 0;
    bytes = 0;
}

void PacketQueue::flush()
{
    clear();
    // The count rises before the flush packet is queued, so a consumer that takes that packet and
    // then reads the count sees the new value.
    ++flushes;
    if (!put(flushPacket()))
        qWarning("Couldn't queue flush packet.");
}
