#ifndef STREAMUNITS_H
#define STREAMUNITS_H

#include "media.h"

#include <cstdint>

// `seconds` of the recording `media` plays, in the stream units its
// positions and marks are given in.
inline int64_t streamUnits(const Media& media, double seconds)
{
    const AVRational tb = media.positionStreamTimeBase();
    return static_cast<int64_t>(seconds * tb.den / tb.num);
}

// Where `media` plays now, in seconds from the start of the recording.
inline double playedSeconds(const Media& media)
{
    return static_cast<double>(media.currentPosition() - media.startPosition()) / streamUnits(media, 1.0);
}

#endif // STREAMUNITS_H
