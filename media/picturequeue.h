#ifndef PICTUREQUEUE_H
#define PICTUREQUEUE_H

#include "videopicture.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The pictures decoded ahead of the display: a ring of four slots that the
// video thread fills and the window's thread shows and frees.
//
// Threads: the video thread writes the slot reserve() gives it and
// publishes it with push(); the window's thread reads front() and next()
// and frees them with pop() and dropLate(). A slot between the reading and
// the writing index is the reader's, the one at the writing index the
// writer's, so the pixels need no lock; the count and the pictures to drop
// are under the queue's mutex. reset() and allocate() run while no video
// thread does.
class PictureQueue
{
public:
    static constexpr int slotCount = 4;
    // Queued pictures at most: one slot stays free for the writer.
    static constexpr int depth = slotCount - 1;

    PictureQueue() = default;
    PictureQueue(const PictureQueue&) = delete;
    PictureQueue& operator=(const PictureQueue&) = delete;

    bool allocate(int width, int height, int pixelFormat);
    void release();
    // The slot with this id (0-3), for the view the id was announced to.
    VideoPicture* slot(int id);
    // Empty, nothing to drop, no seek on its way.
    void reset();
    // Wakes a writer waiting for room (at a stop).
    void wakeAll();

    // The video thread's side. Waits until a slot is free and returns it,
    // or nullptr once `stopped` (the queue is emptied then) or `stale` (a
    // seek makes the picture to come useless) says so; both are asked at
    // least every 10 ms.
    VideoPicture* reserve(const std::function<bool()>& stopped, const std::function<bool()>& stale);
    // Publishes the slot reserve() gave.
    void push();
    // A learner's seek reached the decoder: the pictures queued before it
    // are from before the jump, and the window's thread drops them.
    void seekArrived();

    // A seek is on its way to the decoder; the display keeps the current
    // picture meanwhile. Set from any thread that asks for the seek,
    // cleared by seekArrived() or when the seek needs no flush.
    void setSeekPending(bool pending) { seekPending = pending; }
    bool isSeekPending() const { return seekPending; }

    // The window's thread's side. Drops what seekArrived() marked and
    // returns how many pictures are queued.
    int dropStale();
    int frontId() const { return readIndex; }
    const VideoPicture& front() const { return pictures[static_cast<size_t>(readIndex)]; }
    // The picture after the front one, or nullptr when none is queued.
    const VideoPicture* next();
    void pop();
    // Drops the front picture while another is queued behind it and
    // `late(front, next)` says it is late.
    void dropLate(const std::function<bool(const VideoPicture&, const VideoPicture&)>& late);

private:
    std::array<VideoPicture, slotCount> pictures;
    int readIndex = 0;  // the window's thread's
    int writeIndex = 0; // the video thread's
    std::mutex mutex;   // the standard library's: ThreadSanitizer sees it
    std::condition_variable roomCondition;
    int count = 0;  // under mutex
    int toDrop = 0; // under mutex
    std::atomic<bool> seekPending{false};
};

#endif // PICTUREQUEUE_H
