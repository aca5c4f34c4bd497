#ifndef PICTURESCHEDULE_H
#define PICTURESCHEDULE_H

#include <atomic>
#include <cstdint>

// When the pictures are shown by the wall clock, and where playing is by
// it: with no sound clock (no sound, no device) each picture is due a frame
// duration after the one before, and the position is the time of the
// picture shown last plus the time since. With a sound clock the window
// still tells it when the next picture is due, so that should the sound
// stop, the wall clock goes on from there.
//
// Times are microseconds of one steady clock (av_gettime()), given by the
// caller; positions and waits are seconds of playback time.
// Threads: everything runs on the window's thread but position() and
// shownPosition(), which any thread may ask.
class PictureSchedule
{
public:
    // Nothing shown yet; the first picture is due now.
    void reset(int64_t nowUs);
    // The picture stamped `pts` is shown now; returns the seconds until the
    // next one is due (at least 10 ms). The first picture and one that
    // follows a seek start the schedule again from now. One that follows a
    // loop's jump or a gap of a second or more is no frame duration from
    // the one before: the last frame duration is kept.
    double show(double pts, bool afterSeek, int64_t nowUs);
    // The next picture is due `wait` seconds from now (set by the sound).
    void dueIn(double wait, int64_t nowUs);
    // Playing goes on after a pause at `position`: the schedule moves on by
    // the time it stood.
    void resume(double position, int64_t nowUs);

    // Seconds between the last two pictures (0.04 until there were two).
    double frameDuration() const { return lastDelay; }
    // Where playing is by the wall clock.
    double position(int64_t nowUs, bool paused) const;
    // The time of the picture shown last.
    double shownPosition() const { return shown.load(); }

private:
    std::atomic<double> shown{0.0};
    std::atomic<int64_t> shownAtUs{0};
    double dueAt = 0.0; // seconds of the steady clock
    double lastPts = 0.0;
    double lastDelay = 0.04;
    bool started = false; // a picture was shown since reset()
};

#endif // PICTURESCHEDULE_H
