#ifndef SEGMENT_H
#define SEGMENT_H

#include <atomic>
#include <cstdint>

// The segment and the commands as the engine's facade set them, on the
// window's thread (the end of a segment without loop pauses from a
// decoding thread); every stage reads them, none writes them. The marks
// are in units of the main stream.
struct Segment {
    std::atomic<int64_t> in{0};
    std::atomic<int64_t> out{0};
    std::atomic<bool> loop{true};
    std::atomic<double> speed{1.0};
    std::atomic<bool> stopped{true};
    // Set by stop() and destruction: blocking reads give up at once.
    std::atomic<bool> abortReads{false};
    std::atomic<bool> paused{false};
    // Paused by the end of the segment, not by the learner: the device
    // plays out what it has instead of holding it.
    std::atomic<bool> pausedAtEnd{false};
};

#endif // SEGMENT_H
