/*
 * Records the null sink's monitor through a parec child process and analyses the raw samples it
 * gives: two interleaved little-endian signed 16-bit channels, so four bytes per frame. start()
 * must come before recorded() or stop(). recorded() keeps what it reads in `taken`, and stop()
 * hands back all of that plus the rest. record() and its helpers wrap a scene between start() and
 * stop().
 */
#include "soundrecorder.h"

#include <QtEndian>

#include <cmath>
#include <utility>

namespace {

double sampleAt(const QByteArray& samples, qsizetype frame, int channel)
{
    // Frame 10 of channel 1 starts at byte 10 * 4 + 1 * 2 = 42.
    return qFromLittleEndian<qint16>(samples.constData() + frame * 4 + channel * 2);
}

// Power of one frequency in a window (Goertzel).
double power(const QByteArray& samples, qsizetype first, qsizetype count, int channel, int frequency)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / SoundRecorder::rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (qsizetype i = first; i < first + count; ++i) {
        const double s0 = sampleAt(samples, i, channel) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude of that frequency's component over the window, taken from the last two
    // states of the recurrence.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

} // namespace

bool SoundRecorder::serverAvailable()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    // Any sink listing that contains null counts.
    return pactl.waitForFinished(5000) && pactl.exitCode() == 0 && pactl.readAllStandardOutput().contains("null");
}

bool SoundRecorder::start()
{
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("-d"), QStringLiteral("null.monitor"), QStringLiteral("--format=s16le"),
                 QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                 QStringLiteral("--latency-msec=20")});
    // Recording runs once the first samples arrive.
    return parec.waitForStarted(5000) && parec.waitForReadyRead(5000);
}

QByteArray SoundRecorder::recorded()
{
    taken += parec.readAllStandardOutput();
    return taken;
}

QByteArray SoundRecorder::stop()
{
    parec.terminate();
    parec.waitForFinished(5000);
    return std::exchange(taken, {}) + parec.readAllStandardOutput();
}

QByteArray SoundRecorder::record(const std::function<void()>& scene)
{
    SoundRecorder recorder;
    if (!recorder.start())
        return {};
    scene();
    return recorder.stop();
}

QByteArray SoundRecorder::recordUntil(const std::function<void()>& scene, const std::function<bool()>& done,
                                      int deadlineMs, bool* reached)
{
    *reached = false;
    // `*reached` is set false first, so it stays false when the recording does not start and the
    // scene never runs.
    return record([&] {
        scene();
        *reached = QTest::qWaitFor(done, deadlineMs);
    });
}

QVector<int> SoundRecorder::dominantFrequencies(const QByteArray& samples, int channel, int windowMs,
                                                const QVector<int>& candidates)
{
    QVector<int> result;
    // With windowMs 100, a window is 4800 frames; a trailing part shorter than a window is
    // dropped.
    const qsizetype window = rate * windowMs / 1000;
    const qsizetype frames = samples.size() / 4;
    for (qsizetype first = 0; first + window <= frames; first += window) {
        double energy = 0.0;
        for (qsizetype i = first; i < first + window; ++i)
            energy += sampleAt(samples, i, channel) * sampleAt(samples, i, channel);
        // A window whose root mean square is under 300 gives 0 rather than a candidate.
        if (std::sqrt(energy / static_cast<double>(window)) < 300.0) {
            result.append(0);
            continue;
        }
        int best = 0;
        double bestPower = -1.0;
        for (int frequency : candidates) {
            const double p = power(samples, first, window, channel, frequency);
            if (p > bestPower) {
                bestPower = p;
                best = frequency;
            }
        }
        result.append(best);
    }
    return result;
}

double SoundRecorder::rms(const QByteArray& samples, int channel)
{
    const qsizetype frames = samples.size() / 4;
    // An input shorter than one frame gives 0 instead of dividing by zero.
    if (frames == 0)
        return 0.0;
    double energy = 0.0;
    for (qsizetype i = 0; i < frames; ++i)
        energy += sampleAt(samples, i, channel) * sampleAt(samples, i, channel);
    return std::sqrt(energy / static_cast<double>(frames));
}
