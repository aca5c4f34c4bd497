#ifndef SEEKREQUEST_H
#define SEEKREQUEST_H

#include <atomic>
#include <cstdint>
#include <mutex>

// The one request to seek the engine has at a time, and the generations of
// the timeline it starts.
//
// Any thread asks (the window for the learner, the decoders for a loop's
// jump back); the demuxer takes the request, carries it out and
// finishes it; the decoders read, without the lock, whether one waits and
// where it goes. Asking, taking and finishing are under one lock, so that
// target, kind and generation always belong together.
//
// A learner's seek (keepPictures false) replaces any request that has not
// been carried out yet, a loop's jump back or an older seek of the
// learner's; a loop's jump replaces nothing. A request that comes while the one taken is carried out is carried
// out next: finishing the older one leaves it waiting.
//
// Every request starts a generation of the timeline: pictures and played
// sound carry the generation they belong to. The learner's own seeks have
// theirs noted too: the sound device drops what it holds from before one.
//
// Targets are in the units of the engine's main stream.
class SeekRequest
{
public:
    struct Order {
        int64_t target = 0;
        int serial = 0;
        bool backward = false; // search the file backward from the target
    };

    // Asks for a seek to `target` (brought into the recording by the
    // caller). `whileLocked` runs once the request is accepted, before the
    // decoders can see it. False for a loop's jump while another request
    // waits.
    template <typename Accepted>
    bool ask(int64_t target, bool keepPictures, Accepted&& whileLocked)
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (!acceptsLocked(keepPictures))
            return false;
        whileLocked();
        publishLocked(target, keepPictures);
        return true;
    }
    bool ask(int64_t target, bool keepPictures)
    {
        return ask(target, keepPictures, [] {});
    }
    // The end of a round, seen by a decoder that had taken the learner's
    // seeks up to `learnerSeen`: unless the learner has moved since (the
    // end is then of sound they left), `whileLocked` runs and the loop's
    // jump back to `backTo` is asked, together, so that no move of the
    // learner's falls between them. False for an end the learner left.
    template <typename Ended>
    bool endRound(int learnerSeen, int64_t backTo, Ended&& whileLocked)
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (learnerSeekGeneration.load() != learnerSeen)
            return false;
        whileLocked();
        if (acceptsLocked(true))
            publishLocked(backTo, true);
        return true;
    }
    // The next seek searches backward from its target, whatever the
    // position (a start from a place before the reader's).
    void searchBackward() { backward = true; }

    // The demuxer's side. The request to carry out now: a target past
    // `markOut` (the mark moved meanwhile) starts the segment at `markIn`.
    Order take(int64_t markIn, int64_t markOut);
    // Done, unless a newer request came since `serial` was taken.
    void finish(int serial);

    // Read by any thread without the lock.
    bool isPending() const { return pending.load(); }
    bool isLearnersPending() const { return pending.load() && !keepsPicturesFlag.load(); }
    bool keepsPictures() const { return keepsPicturesFlag.load(); }
    int64_t target() const { return targetUnits.load(); }
    int generation() const { return timelineGeneration.load(); }
    int learnerGeneration() const { return learnerSeekGeneration.load(); }
    // A new round of the timeline without a seek (a kept round replayed
    // when there are no pictures to restart); its generation.
    int newGeneration() { return ++timelineGeneration; }

    // Nothing waits; the target is 0 again (a new start).
    void clear();

private:
    bool acceptsLocked(bool keepPictures) const;
    void publishLocked(int64_t target, bool keepPictures);

    std::mutex mutex;
    int serial = 0; // under the lock
    std::atomic<bool> pending{false};
    std::atomic<bool> keepsPicturesFlag{false};
    std::atomic<bool> backward{false};
    std::atomic<int64_t> targetUnits{0};
    std::atomic<int> timelineGeneration{0};
    std::atomic<int> learnerSeekGeneration{0};
};

#endif // SEEKREQUEST_H
