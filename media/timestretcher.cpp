/*
 * Wraps a real-time Rubber Band stretcher behind an interleaved int16 interface. configure()
 * either retimes on the fly, fades back to plain sound, or rebuilds and resets; process() copies,
 * runs a one-call cross-fade, or feeds the stretcher. feed() deinterleaves into float planes in
 * blocks of at most 1024 frames and retrieve() drains every ready frame, trimming the start delay.
 * framesIn and inputOut give pendingInputSeconds(); plainFrames tells configure() to fade in.
 */
#include "timestretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int blockFrames = 1024;

RubberBand::RubberBandStretcher::Options optionsFor(TimeStretcher::Engine engine)
{
    using RB = RubberBand::RubberBandStretcher;
    RB::Options options = RB::OptionProcessRealTime | RB::OptionPitchHighConsistency | RB::OptionChannelsTogether;
    switch (engine) {
    case TimeStretcher::Engine::Finer:
        return options | RB::OptionEngineFiner;
    case TimeStretcher::Engine::FinerShortWindow:
        return options | RB::OptionEngineFiner | RB::OptionWindowShort;
    case TimeStretcher::Engine::Faster:
        return options | RB::OptionEngineFaster | RB::OptionTransientsMixed;
    }
    return options;
}

} // namespace

TimeStretcher::TimeStretcher(Engine chosen)
    : engine(chosen)
{
}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::configure(int sampleRate, int channels, double speed)
{
    // Example: a speed of 5.0 is taken as 3.0, a time ratio of 1/3; a speed of 0.5 gives a ratio
    // of 2, twice as long.
    speed = std::clamp(speed, slowest, fastest);
    if (sampleRate == rate && channels == channelCount && speed == currentSpeed)
        return;
    const bool sameFormat = sampleRate == rate && channels == channelCount && stretcher;
    if (sameFormat && speed != 1.0 && currentSpeed != 1.0) {
        // From one slowed or hastened speed to another: the stretcher takes
        // the new ratio on the fly, without a break in the sound.
        currentSpeed = speed;
        stretcher->setTimeRatio(1.0 / speed);
        return;
    }
    if (sameFormat && speed == 1.0 && framesIn > 0) {
        // Back to plain sound: the stretcher plays on for a moment, fading
        // out under it.
        currentSpeed = 1.0;
        fade = Fade::Out;
        return;
    }
    // Read before rate and channelCount are overwritten below: after a change of format no fade-in
    // is chosen.
    const bool plainWasFlowing = sampleRate == rate && channels == channelCount && plainFrames > 0;
    rate = sampleRate;
    channelCount = channels;
    currentSpeed = speed;
    if (speed == 1.0 || rate <= 0 || channelCount <= 0) {
        reset();
        return;
    }
    if (!sameFormat) {
        stretcher = std::make_unique<RubberBand::RubberBandStretcher>(
            static_cast<size_t>(rate), static_cast<size_t>(channelCount), optionsFor(engine), 1.0 / speed);
        // Process sizes match feed()'s blocks, and the planes hold one block per channel;
        // planePointers is the channel pointer array both process() and retrieve() take.
        stretcher->setMaxProcessSize(blockFrames);
        planes.assign(static_cast<size_t>(channelCount), std::vector<float>(blockFrames));
        planePointers.clear();
        for (auto& plane : planes)
            planePointers.push_back(plane.data());
    }
    reset();
    // Plain sound was flowing: it goes on until the stretched sound comes,
    // and fades into it.
    if (plainWasFlowing) {
        fade = Fade::In;
        // At 48 kHz, 960 output frames are let go before the fade starts.
        warmUpLeft = static_cast<int>(warmUpSeconds * rate);
    }
}

void TimeStretcher::reset()
{
    framesIn = 0;
    inputOut = 0.0;
    plainFrames = 0;
    toTrim = 0;
    fade = Fade::None;
    if (!stretcher || currentSpeed == 1.0)
        return;
    stretcher->reset();
    stretcher->setTimeRatio(1.0 / currentSpeed);
    // Silence before the first samples and their delay trimmed: the first
    // sound after a seek is neither lost nor late.
    size_t pad = stretcher->getPreferredStartPad();
    // The planes are zeroed so the pad is silence, fed in blocks of at most 1024 frames and not
    // counted in framesIn; the start delay then becomes output for retrieve() to drop.
    for (auto& plane : planes)
        std::fill(plane.begin(), plane.end(), 0.0f);
    while (pad > 0) {
        const size_t n = std::min<size_t>(pad, blockFrames);
        stretcher->process(planePointers.data(), n, false);
        pad -= n;
    }
    toTrim = static_cast<int64_t>(stretcher->getStartDelay());
}

void TimeStretcher::process(const int16_t* in, int frames, std::vector<int16_t>& out)
{
    if (frames <= 0)
        return;
    const auto samples = static_cast<size_t>(frames) * static_cast<size_t>(std::max(1, channelCount));
    // plainFrames counts what was copied, so a later configure() to another speed knows plain
    // sound was flowing and fades into the stretched sound.
    if (isBypassed() || !stretcher) {
        out.insert(out.end(), in, in + samples);
        plainFrames += frames;
        return;
    }
    const auto channels = static_cast<size_t>(channelCount);
    // At 48 kHz the fade lasts 960 frames; the max keeps it at least one frame at very low rates.
    const int fadeFrames = std::max(1, static_cast<int>(fadeSeconds * rate));
    if (fade == Fade::Out) {
        // The stretcher's last output, fading out, under the plain sound
        // fading in; plain sound after that.
        fadeBuffer.clear();
        const int m = std::min(frames, fadeFrames);
        feed(in, m, fadeBuffer);
        // If the stretcher gave fewer than `m` frames the cross-fade is shorter; stretched output
        // beyond `mixed` is dropped, and the plain sound goes on from frame `mixed`.
        const int mixed = std::min(m, static_cast<int>(fadeBuffer.size() / channels));
        crossFade(fadeBuffer.data(), in, mixed, out);
        out.insert(out.end(), in + static_cast<size_t>(mixed) * channels, in + samples);
        fade = Fade::None;
        // currentSpeed is already 1.0 here, so reset() only clears the counters; plainFrames then
        // counts this block.
        reset();
        plainFrames = frames;
        return;
    }
    if (fade == Fade::In) {
        fadeBuffer.clear();
        feed(in, frames, fadeBuffer);
        // The stretcher's very first output after a reset is not yet clean:
        // it is let go while the plain sound goes on.
        const auto warm = std::min<size_t>(static_cast<size_t>(warmUpLeft) * channels, fadeBuffer.size());
        // The warm-up may span several calls: fade stays In and the plain sound passes until
        // stretched output outlasts it.
        fadeBuffer.erase(fadeBuffer.begin(), fadeBuffer.begin() + static_cast<std::ptrdiff_t>(warm));
        warmUpLeft -= static_cast<int>(warm / channels);
        const int given = static_cast<int>(fadeBuffer.size() / channels);
        if (given == 0) {
            out.insert(out.end(), in, in + samples);
            return;
        }
        // Example: 500 stretched frames, a block of 1024 and a 960-frame fade give 500 mixed
        // frames; the block's remaining plain frames are not played, and the stretched sound takes
        // over.
        const int mixed = std::min({given, frames, fadeFrames});
        crossFade(in, fadeBuffer.data(), mixed, out);
        out.insert(out.end(), fadeBuffer.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(mixed) * channels),
                   fadeBuffer.end());
        fade = Fade::None;
        return;
    }
    feed(in, frames, out);
}

void TimeStretcher::feed(const int16_t* in, int frames, std::vector<int16_t>& out)
{
    const auto channels = static_cast<size_t>(channelCount);
    for (int done = 0; done < frames;) {
        const int n = std::min(blockFrames, frames - done);
        const int16_t* block = in + static_cast<size_t>(done) * channels;
        for (size_t c = 0; c < channels; ++c) {
            float* plane = planes[c].data();
            for (int i = 0; i < n; ++i)
                plane[i] = static_cast<float>(block[static_cast<size_t>(i) * channels + c]) / 32768.0f;
        }
        // After each block every ready frame is drained, so output follows input block by block.
        stretcher->process(planePointers.data(), static_cast<size_t>(n), false);
        framesIn += n;
        done += n;
        retrieve(out);
    }
}

void TimeStretcher::crossFade(const int16_t* a, const int16_t* b, int frames, std::vector<int16_t>& out) const
{
    const auto channels = static_cast<size_t>(channelCount);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // r runs from 1/(frames+1) to frames/(frames+1), so no frame is all one source: with 3
        // frames, `b` weighs 0.25, 0.5 and 0.75.
        const float r = static_cast<float>(i + 1) / static_cast<float>(frames + 1);
        for (size_t c = 0; c < channels; ++c) {
            const size_t k = static_cast<size_t>(i) * channels + c;
            out[at + k] = static_cast<int16_t>(std::lrint(static_cast<float>(a[k]) * (1.0f - r) + static_cast<float>(b[k]) * r));
        }
    }
}

void TimeStretcher::retrieve(std::vector<int16_t>& out)
{
    const auto channels = static_cast<size_t>(channelCount);
    for (int available = stretcher->available(); available > 0; available = stretcher->available()) {
        const int n = std::min(available, blockFrames);
        const auto got = static_cast<int>(stretcher->retrieve(planePointers.data(), static_cast<size_t>(n)));
        int first = 0;
        // Trimming may take all of one retrieval and part of the next; toTrim never goes below
        // zero.
        if (toTrim > 0) {
            first = static_cast<int>(std::min<int64_t>(toTrim, got));
            toTrim -= first;
        }
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(got - first) * channels);
        for (int i = first; i < got; ++i) {
            for (size_t c = 0; c < channels; ++c) {
                const float value = std::clamp(planes[c][static_cast<size_t>(i)] * 32768.0f, -32768.0f, 32767.0f);
                out[at + static_cast<size_t>(i - first) * channels + c] = static_cast<int16_t>(std::lrint(value));
            }
        }
        // What came out stands for `speed` input frames each.
        inputOut += static_cast<double>(got - first) * currentSpeed;
        // A retrieval that gives nothing ends the loop even if available() still reports frames.
        if (got <= 0)
            break;
    }
}

double TimeStretcher::pendingInputSeconds() const
{
    if (isBypassed() || rate <= 0)
        return 0.0;
    // Example: at 48 kHz, 48,000 frames in and 43,200 accounted for leave 0.1 s inside; a negative
    // difference reads as zero.
    return std::max(0.0, static_cast<double>(framesIn) - inputOut) / rate;
}
