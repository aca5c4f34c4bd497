/*
 * Filters 16 kHz samples through three biquad sections kept across calls and turns each 160-sample
 * frame into a dB level; threshold() then sets a quiet level from the levels' own distribution.
 */
#include "speechloudness.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int analysisRate = SpeechLoudness::rate;
constexpr int frameSamples = analysisRate / 100;

// Butterworth sections at `hz` with quality `q`, after the audio EQ cookbook.
SpeechLoudness::Section highPass(double hz, double q)
{
    const double w = 2.0 * pi * hz / analysisRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0, 0.0, 0.0};
}

SpeechLoudness::Section lowPass(double hz, double q)
{
    const double w = 2.0 * pi * hz / analysisRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0, 0.0, 0.0};
}

} // namespace

// The two high-pass sections, with Q 0.5412 and 1.3066, make one fourth-order Butterworth
// high-pass; the single low-pass with Q 0.7071 is a second-order Butterworth.
SpeechLoudness::SpeechLoudness()
    : sections{highPass(150.0, 0.5412), highPass(150.0, 1.3066), lowPass(4000.0, 0.7071)}
{
}

void SpeechLoudness::add(const float* samples, qsizetype count, QVector<float>* levels)
{
    for (qsizetype i = 0; i < count; ++i) {
        double x = samples[i];
        for (Section& s : sections) { // direct form II transposed
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        sum += x * x;
        if (++inFrame == frameSamples) {
            // The 1e-12 keeps log10 finite: digital silence gives -120 dB, while a full-scale
            // in-band sine, mean square 0.5, gives about -3 dB.
            levels->append(static_cast<float>(10.0 * std::log10(sum / frameSamples + 1e-12)));
            sum = 0.0;
            inFrame = 0;
        }
    }
}

float SpeechLoudness::threshold(const QVector<float>& levels)
{
    if (levels.isEmpty())
        return 0.0f;
    QVector<float> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    // Floor is the 10th and loud the 95th percentile: with 100 levels, sorted[10] and sorted[95];
    // floor -60 and loud -20 give -46, floor -60 and loud -57 give -54.
    const float floor = sorted[sorted.size() / 10];
    const float loud = sorted[std::min<qsizetype>(sorted.size() - 1, sorted.size() * 95 / 100)];
    // A third of the way from the floor up to speech, at least 6 dB above
    // the floor.
    return floor + std::max(6.0f, (loud - floor) * 0.35f);
}
