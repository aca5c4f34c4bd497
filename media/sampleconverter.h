#ifndef SAMPLECONVERTER_H
#define SAMPLECONVERTER_H

#include "avhandles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cstdint>
#include <vector>

namespace av {

// Turns decoded sound into one shape: interleaved samples of one format,
// channel count and rate. It follows the stream wherever its channels,
// rate or sample format change on the way (two recordings joined end to
// end, a broadcast switching from stereo to surround): the converter is
// set up anew for the new shape. A rate no recording has is refused rather
// than converted into gigabytes, and the output buffer holds only what one
// frame can give. One thread at a time.
class SampleConverter
{
public:
    // Rates a recording can have; outside them a frame is refused.
    static constexpr int lowestRate = 1000;
    static constexpr int highestRate = 768000;
    static constexpr int mostChannels = 64;

    SampleConverter() = default;
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // What comes out; a change sets the converter up anew with the next frame.
    void setOutput(int channels, AVSampleFormat format, int rate);

    // Converts one frame; false when it cannot be converted (a rate or a
    // channel count no recording has, or no converter for it).
    bool convert(const AVFrame* frame);
    // What the last convert() gave.
    const uint8_t* data() const { return buffer.data(); }
    uint8_t* data() { return buffer.data(); }
    int frames() const { return converted; }
    int bytes() const { return converted * outBytesPerFrame(); }
    int outBytesPerFrame() const { return outChannels * av_get_bytes_per_sample(outFormat); }

    static bool isPlausible(int rate, int channels);

private:
    bool setUp(const AVFrame* frame);

    int outChannels = 2;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
    int outRate = 48000;

    SwrContextPtr context;
    AVChannelLayout inLayout{};
    int inFormat = -1;
    int inRate = 0;
    bool outputChanged = true;

    std::vector<uint8_t> buffer;
    int converted = 0;
};

} // namespace av

#endif // SAMPLECONVERTER_H
