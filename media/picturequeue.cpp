/*
 * Implements the four-slot picture ring. The video thread waits in reserve() for a free slot at
 * writeIndex, fills it and push()es it. The window's thread reads from readIndex and frees slots
 * with pop(), dropLate() and dropStale(), each of which signals roomCondition to wake a waiting
 * writer. seekArrived() notes how many queued pictures predate a seek, and the reader drops that
 * many at its next dropStale().
 */
#include "picturequeue.h"

#include <chrono>

bool PictureQueue::allocate(int width, int height, int pixelFormat)
{
    for (VideoPicture& picture : pictures) {
        // Stops at the first slot that fails; the slots already allocated stay allocated.
        if (!picture.allocate(width, height, pixelFormat))
            return false;
    }
    return true;
}

void PictureQueue::release()
{
    for (VideoPicture& picture : pictures)
        picture.release();
}

VideoPicture* PictureQueue::slot(int id)
{
    if (id < 0 || id >= slotCount)
        return nullptr;
    return &pictures[static_cast<size_t>(id)];
}

void PictureQueue::reset()
{
    const std::lock_guard<std::mutex> locker(mutex);
    count = 0;
    toDrop = 0;
    seekPending = false;
    readIndex = 0;
    writeIndex = 0;
}

void PictureQueue::wakeAll()
{
    const std::lock_guard<std::mutex> locker(mutex);
    roomCondition.notify_all();
}

VideoPicture* PictureQueue::reserve(const std::function<bool()>& stopped, const std::function<bool()>& stale)
{
    std::unique_lock<std::mutex> locker(mutex);
    // A seek asked meanwhile wakes nobody: hence the time-out.
    while (count >= depth && !stopped() && !stale())
        roomCondition.wait_for(locker, std::chrono::milliseconds(10));
    // On a stop the count is zeroed, so the reader then finds nothing queued.
    if (stopped()) {
        count = 0;
        return nullptr;
    }
    if (stale())
        return nullptr;
    VideoPicture& free = pictures[static_cast<size_t>(writeIndex)];
    // A slot with no frame (never allocated, or released) also gives nullptr.
    return free.frame() ? &free : nullptr;
}

void PictureQueue::push()
{
    // writeIndex is the writer's alone, so it advances outside the lock; only the count, which the
    // reader checks, changes under it.
    writeIndex = (writeIndex + 1) % slotCount;
    const std::lock_guard<std::mutex> locker(mutex);
    ++count;
}

void PictureQueue::seekArrived()
{
    const std::lock_guard<std::mutex> locker(mutex);
    // Every picture queued now came before the seek. Pops made before dropStale() runs are
    // covered, because that loop also stops when count reaches 0.
    toDrop = count;
    seekPending = false;
}

int PictureQueue::dropStale()
{
    const std::lock_guard<std::mutex> locker(mutex);
    // For example, with count 3 and toDrop 2 the read index moves two slots and count becomes 1.
    for (; toDrop > 0 && count > 0; --toDrop, --count)
        readIndex = (readIndex + 1) % slotCount;
    toDrop = 0;
    roomCondition.notify_all();
    return count;
}

const VideoPicture* PictureQueue::next()
{
    const std::lock_guard<std::mutex> locker(mutex);
    // Published by push() under the lock and not written again until popped.
    return count >= 2 ? &pictures[static_cast<size_t>((readIndex + 1) % slotCount)] : nullptr;
}

void PictureQueue::pop()
{
    const std::lock_guard<std::mutex> locker(mutex);
    if (count == 0)
        return;
    readIndex = (readIndex + 1) % slotCount;
    --count;
    roomCondition.notify_all();
}

void PictureQueue::dropLate(const std::function<bool(const VideoPicture&, const VideoPicture&)>& late)
{
    const std::lock_guard<std::mutex> locker(mutex);
    // Needs two queued pictures: the front is dropped only when a following one can take its
    // place.
    while (count >= 2) {
        const VideoPicture& current = pictures[static_cast<size_t>(readIndex)];
        const VideoPicture& following = pictures[static_cast<size_t>((readIndex + 1) % slotCount)];
        if (!late(current, following))
            break;
        readIndex = (readIndex + 1) % slotCount;
        --count;
    }
    roomCondition.notify_all();
}
