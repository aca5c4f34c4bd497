#ifndef TIMESTRETCHER_H
#define TIMESTRETCHER_H

#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

// Plays sound faster or slower with its pitch kept: interleaved signed
// 16-bit samples in, the same out, stretched by Rubber Band in real-time
// mode. At exactly 1.0 it is bypassed: the samples come out as they went
// in. Whatever is inside it stays there across calls (a loop's jump back
// feeds it on without a break); reset() empties it, padding its start and
// trimming its delay so that the output lines up with the input.
//
// Going from 1.0 to another speed or back while sound flows, the two ways
// are cross-faded over a few milliseconds, so that the step is not heard as
// a click.
// One thread (the audio thread's) uses it.
class TimeStretcher
{
public:
    enum class Engine {
        Finer,            // R3
        FinerShortWindow, // R3 with a shorter window: less delay, half the work
        Faster,           // R2
    };
    static constexpr double slowest = 0.25;
    static constexpr double fastest = 3.0;

    // The player's: R3 with the short window. The full window costs 12 % of
    // a core at 0.7x on the machines we measure on, over the 10 % a player
    // may take beside the learner's other programs; the short one 6 %, and
    // it keeps the tones' pitch and length as well (bench/bench_stretch,
    // tests/media/tst_timestretcher).
    explicit TimeStretcher(Engine engine = Engine::FinerShortWindow);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher&) = delete;
    TimeStretcher& operator=(const TimeStretcher&) = delete;

    // The sound's format and the speed (clamped to [slowest, fastest]);
    // what was inside is dropped when anything changes.
    void configure(int sampleRate, int channels, double speed);
    double speed() const { return currentSpeed; }
    // At 1.0 and done fading: process() would copy its input.
    bool isBypassed() const { return currentSpeed == 1.0 && fade == Fade::None; }
    // Empties it: what comes next starts cleanly, lined up.
    void reset();
    // Stretches `frames` frames of `in`, appending what is ready to `out`.
    void process(const int16_t* in, int frames, std::vector<int16_t>& out);
    // Input frames given but not yet come out (still inside), as seconds of
    // the input: what the learner hears lags the input by this much.
    double pendingInputSeconds() const;

    // The length of the cross-fade between plain and stretched sound.
    static constexpr double fadeSeconds = 0.02;

private:
    enum class Fade {
        None,
        In,  // from plain to stretched sound, once the stretcher gives some
        Out, // from stretched to plain sound, with what the stretcher still gives
    };
    void retrieve(std::vector<int16_t>& out);
    void feed(const int16_t* in, int frames, std::vector<int16_t>& out);
    // out[at..] = from `a` fading out to `b` fading in, over `frames` frames.
    void crossFade(const int16_t* a, const int16_t* b, int frames, std::vector<int16_t>& out) const;

    Engine engine;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    int rate = 0;
    int channelCount = 0;
    double currentSpeed = 1.0;
    int64_t framesIn = 0;     // since the last reset, pad not counted
    double inputOut = 0.0;    // input frames the output so far stands for
    int64_t plainFrames = 0;  // passed through at 1.0 since the last reset
    int64_t toTrim = 0;     // output frames still to drop after a reset
    std::vector<std::vector<float>> planes;
    std::vector<float*> planePointers;
    Fade fade = Fade::None;
    std::vector<int16_t> fadeBuffer;
    int warmUpLeft = 0; // output frames still to let go before fading in
    static constexpr double warmUpSeconds = 0.02;
};

#endif // TIMESTRETCHER_H
