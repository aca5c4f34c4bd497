#include "seekrequest.h"

bool SeekRequest::acceptsLocked(bool keepPictures) const
{
    // The learner's newest place always counts; a loop's jump back waits
    // for nothing: with another request waiting it is moot.
    return !(keepPictures && pending);
}

void SeekRequest::publishLocked(int64_t target, bool keepPictures)
{
    targetUnits = target;
    keepsPicturesFlag = keepPictures;
    const int started = ++timelineGeneration;
    if (!keepPictures)
        learnerSeekGeneration = started;
    ++serial;
    pending = true;
}

SeekRequest::Order SeekRequest::take(int64_t markIn, int64_t markOut)
{
    std::lock_guard<std::mutex> locker(mutex);
    if (targetUnits > markOut)
        targetUnits = markIn;
    return {targetUnits, serial, backward};
}

void SeekRequest::finish(int taken)
{
    std::lock_guard<std::mutex> locker(mutex);
    if (taken != serial)
        return;
    backward = false;
    pending = false;
}

void SeekRequest::clear()
{
    std::lock_guard<std::mutex> locker(mutex);
    targetUnits = 0;
    pending = false;
}
