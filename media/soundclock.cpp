/*
 * Keeps the latest device reading under one lock and answers position queries from it: heard()
 * extrapolates from that reading, caps it, applies a hold and keeps answers from going back;
 * hold() stores the extrapolated position at a pause; reset() forgets the reading, the last answer
 * and any hold.
 */
#include "soundclock.h"

#include <QMutexLocker>

#include <algorithm>

void SoundClock::reset()
{
    QMutexLocker locker(&mutex);
    last = Reading();
    lastAnswer = 0.0;
    lastAnswerGeneration = -1;
    heldGeneration = -1;
}

void SoundClock::publish(const Reading& reading)
{
    QMutexLocker locker(&mutex);
    last = reading;
}

void SoundClock::setSilent()
{
    QMutexLocker locker(&mutex);
    last.silent = true;
}

bool SoundClock::heard(int64_t now, bool paused, double& seconds, int& generation)
{
    QMutexLocker locker(&mutex);
    return heardLocked(now, paused, seconds, generation);
}

bool SoundClock::heardLocked(int64_t now, bool paused, double& seconds, int& generation)
{
    if (!last.valid || now - last.at > staleAfterUs)
        return false;
    seconds = last.seconds;
    generation = last.generation;
    // Example: a reading of 10.0 s taken at 1,000,000 µs, at speed 1 with writtenEnd 10.3, answers
    // 10.2 at 1,200,000 µs and 10.3, not 10.4, at 1,400,000 µs.
    if (!paused) // between two readings, at the device's pace, never past what it was given
        seconds = std::min(std::max(last.seconds, last.writtenEnd),
                           last.seconds + static_cast<double>(now - last.at) / 1000000.0 * last.speed);
    else if (generation == heldGeneration)
        seconds = heldSeconds;
    // A new reading may lag the last answer by a little: within a round the
    // clock never goes back.
    if (generation == lastAnswerGeneration && seconds < lastAnswer && lastAnswer - seconds < 0.1)
        seconds = lastAnswer;
    lastAnswerGeneration = generation;
    lastAnswer = seconds;
    return true;
}

void SoundClock::hold(int64_t now)
{
    QMutexLocker locker(&mutex);
    double seconds = 0.0;
    int generation = -1;
    // The position is taken as if still playing at `now`; with no running clock nothing is held,
    // and a later paused heard() answers the raw reading.
    heldGeneration = heardLocked(now, false, seconds, generation) ? generation : -1;
    heldSeconds = seconds;
}

void SoundClock::release()
{
    QMutexLocker locker(&mutex);
    heldGeneration = -1;
}

bool SoundClock::soundComing() const
{
    QMutexLocker locker(&mutex);
    return !last.silent && !last.valid;
}
