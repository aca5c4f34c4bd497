/*
 * Turns each decoded frame into the output shape with libswresample, and builds a new converter
 * when the frame's layout, format or rate, or the requested output, no longer matches. setOutput
 * only marks a change. convert checks the rates and channel counts, calls setUp when needed, then
 * sizes the buffer from the held delay plus the frame's samples before converting into it.
 */
#include "sampleconverter.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <limits>

namespace av {

SampleConverter::~SampleConverter()
{
    // inLayout is a copy of a frame's layout made in setUp, so it is released here.
    av_channel_layout_uninit(&inLayout);
}

bool SampleConverter::isPlausible(int rate, int channels)
{
    return rate >= lowestRate && rate <= highestRate && channels >= 1 && channels <= mostChannels;
}

void SampleConverter::setOutput(int channels, AVSampleFormat format, int rate)
{
    if (channels == outChannels && format == outFormat && rate == outRate)
        return;
    outChannels = channels;
    outFormat = format;
    outRate = rate;
    outputChanged = true;
}

bool SampleConverter::setUp(const AVFrame* frame)
{
    // Clearing first means a failed setUp leaves no converter and inFormat at -1, so the next
    // frame builds a new one.
    context.reset();
    av_channel_layout_uninit(&inLayout);
    inFormat = -1;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, outChannels);
    SwrContext* made = nullptr;
    const int result = swr_alloc_set_opts2(&made, &outLayout, outFormat, outRate,
                                           const_cast<AVChannelLayout*>(&frame->ch_layout),
                                           static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                           nullptr);
    av_channel_layout_uninit(&outLayout);
    context.reset(made);
    if (result < 0 || swr_init(context.get()) < 0) {
        context.reset();
        return false;
    }
    av_channel_layout_copy(&inLayout, &frame->ch_layout);
    inFormat = frame->format;
    inRate = frame->sample_rate;
    // Cleared only on success, so an output change that failed to build is retried.
    outputChanged = false;
    return true;
}

bool SampleConverter::convert(const AVFrame* frame)
{
    // Reset before any check, so a refused frame reports zero frames and bytes.
    converted = 0;
    if (!isPlausible(frame->sample_rate, frame->ch_layout.nb_channels) || frame->nb_samples < 0
        || !isPlausible(outRate, outChannels))
        return false;
    if (!context || outputChanged || inFormat != frame->format || inRate != frame->sample_rate
        || av_channel_layout_compare(&inLayout, &frame->ch_layout) != 0) {
        // What the old converter still held belongs to the old shape; the
        // few milliseconds of it are let go.
        if (!setUp(frame))
            return false;
    }
    // What this frame and the converter's few held samples can give at
    // most, rounded up: never more.
    const int64_t held = swr_get_delay(context.get(), frame->sample_rate);
    // Example: 1024 samples at 44100 with none held, going to 48000, gives 1024*48000/44100 =
    // 1114.6, rounded up to 1115, plus 16 = 1131 frames, or 4524 bytes at two channels of 16-bit
    // samples.
    const int64_t capacity =
        av_rescale_rnd(held + frame->nb_samples, outRate, frame->sample_rate, AV_ROUND_UP) + 16;
    const int64_t capacityBytes = capacity * outBytesPerFrame();
    // The capacity goes to swr_convert as an int, so a size beyond int is refused.
    if (capacity <= 0 || capacityBytes > std::numeric_limits<int>::max())
        return false;
    buffer.resize(static_cast<size_t>(capacityBytes));
    uint8_t* planes[] = {buffer.data()};
    const int got = swr_convert(context.get(), planes, static_cast<int>(capacity),
                                const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got < 0)
        return false;
    converted = got;
    return true;
}

} // namespace av
