#ifndef MEDIATIME_H
#define MEDIATIME_H

#include "media.h"

#include <cmath>
#include <cstdint>

// `seconds` of a recording as the engine gives its times: microseconds.
inline int64_t fileTime(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

// Where `media` plays now, in seconds from the start of the recording.
inline double playedSeconds(const Media& media)
{
    return static_cast<double>(media.currentPosition() - media.startPosition()) / 1e6;
}

#endif // MEDIATIME_H
