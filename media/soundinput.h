#ifndef SOUNDINPUT_H
#define SOUNDINPUT_H

#include "avhandles.h"

#include <QString>

namespace av {

// The best sound stream of a recording, opened for decoding, the demuxer
// passing over every other stream's packets: what the readers that go
// through a whole recording's sound in the background start from.
struct SoundInput {
    FormatContextPtr format;
    CodecContextPtr codec;
    AVStream* stream = nullptr;
    int index = -1;
};

// False, with `error` for the learner, when the file cannot be opened or
// has no sound that can be decoded.
bool openSound(const QString& path, SoundInput* input, QString* error);

// Where to keep what was found in a recording as it is now (its path, size
// and time of change): "<the user's cache folder>/<kind>/<sha256>".
QString cacheFileFor(const QString& mediaPath, const QString& kind);

} // namespace av

#endif // SOUNDINPUT_H
