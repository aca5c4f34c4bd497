#ifndef SOUNDCLOCK_H
#define SOUNDCLOCK_H

#include <QMutex>

#include <cstdint>

// The position the learner hears, from the sound device: the audio thread
// publishes what the device plays each time it asks it (every few
// milliseconds while playing), and the window's thread asks where the
// sound is now. Between two readings the clock runs on at the device's
// pace, never past what the device was given of the same round; within a
// round it never goes back; a learner's pause holds it where the pause was
// asked for. Every seek and every loop round is a new generation: a
// reading of another generation is taken as it is.
//
// Time is an input (microseconds on one steady clock), so that its rules
// are tested with tables. Thread-safe: every member takes the clock's own
// lock, which is never held while another lock is taken.
class SoundClock
{
public:
    struct Reading {
        bool valid = false;      // the device plays and reports
        double seconds = 0.0;    // file time being played
        int generation = 0;
        int64_t at = 0;          // when it was read from the device
        double writtenEnd = 0.0; // file time at the end of what the device was given
        double speed = 1.0;
        bool silent = false;     // there is no device: no sound clock is coming
    };

    // A reading older than this is no running clock (the device stalled,
    // or the audio thread stopped reading it).
    static constexpr int64_t staleAfterUs = 500000;

    // Forgets everything (a new start).
    void reset();
    // From the audio thread.
    void publish(const Reading& reading);
    void setSilent();
    // Where the sound is at `now`, and its generation; false when no sound
    // clock runs (no sound, no device, a stalled device, or stopped).
    bool heard(int64_t now, bool paused, double& seconds, int& generation);
    // The learner paused at `now` (held: the position stays where it was
    // then) or played on (released).
    void hold(int64_t now);
    void release();
    // Sound is expected but none has been heard yet.
    bool soundComing() const;

private:
    bool heardLocked(int64_t now, bool paused, double& seconds, int& generation);

    mutable QMutex mutex;
    Reading last;
    double lastAnswer = 0.0; // the last answer of heard(), for "never back within a round"
    int lastAnswerGeneration = -1;
    double heldSeconds = 0.0;
    int heldGeneration = -1; // -1: not held
};

#endif // SOUNDCLOCK_H
