#ifndef PLAYEDTIMELINE_H
#define PLAYEDTIMELINE_H

#include <cstdint>
#include <deque>

// What the sound device was given, piece by piece: which frames of its
// output stand for which span of the media's time. Asked which output
// frame the device is playing, it answers the media time the learner hears
// then, across loop jumps, seeks and speed changes (a piece stands for
// media time at its own pace, so a stretched piece spans less media time
// than it lasts).
// One thread (the audio thread's) uses it.
class PlayedTimeline
{
public:
    struct Point {
        double seconds = 0.0; // media time
        int generation = 0;   // of the seek or loop round it belongs to
        bool valid = false;
    };

    void clear() { pieces.clear(); }
    // Output frames [first, first + frames) stand for media seconds
    // [from, to). A piece that starts before the end of the last one
    // replaces what the last one had not yet given the device.
    void add(int64_t first, int64_t frames, double from, double to, int generation);
    // The device dropped what it held from output frame `frame` on: the
    // pieces say nothing beyond it any more.
    void cutAt(int64_t frame);
    // The media time of output frame `frame`; pieces that ended before it
    // are let go.
    Point at(int64_t frame);
    // The media time at the end of what was given.
    Point end() const;

private:
    struct Piece {
        int64_t first;
        int64_t frames;
        double from;
        double to;
        int generation;
    };
    std::deque<Piece> pieces;
};

#endif // PLAYEDTIMELINE_H
