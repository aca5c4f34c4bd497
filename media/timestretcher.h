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
    bool isBypassed() const { return currentSpeed == 1.0; }
    // Empties it: what comes next starts cleanly, lined up.
    void reset();
    // Stretches `frames` frames of `in`, appending what is ready to `out`.
    void process(const int16_t* in, int frames, std::vector<int16_t>& out);
    // Input frames given but not yet come out (still inside), as seconds of
    // the input: what the learner hears lags the input by this much.
    double pendingInputSeconds() const;

private:
    void retrieve(std::vector<int16_t>& out);

    Engine engine;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    int rate = 0;
    int channelCount = 0;
    double currentSpeed = 1.0;
    int64_t framesIn = 0;   // since the last reset, pad not counted
    int64_t framesOut = 0;  // since the last reset, delay trimmed
    int64_t toTrim = 0;     // output frames still to drop after a reset
    std::vector<std::vector<float>> planes;
    std::vector<float*> planePointers;
};

#endif // TIMESTRETCHER_H
