#ifndef SOUNDRECORDER_H
#define SOUNDRECORDER_H

#include <QByteArray>
#include <QProcess>
#include <QVector>
#include <QtTest/qtestsystem.h>

#include <functional>

// Records what the PulseAudio null sink "null" plays, through its monitor,
// as 48 kHz interleaved stereo signed 16-bit samples.
class SoundRecorder
{
public:
    static constexpr int rate = 48000;

    // True when a PulseAudio server with the null sink answers.
    static bool serverAvailable();

    // Starts recording and returns once samples flow.
    bool start();
    // What has been recorded so far; the recording goes on.
    QByteArray recorded();
    QByteArray stop();

    // Records while `scene` runs; empty when the recording did not start
    // (then the scene does not run).
    static QByteArray record(const std::function<void()>& scene);
    // Records while `scene` runs and then until `done` holds, for at most
    // `deadlineMs`; `*reached` says whether it held in time.
    static QByteArray recordUntil(const std::function<void()>& scene, const std::function<bool()>& done,
                                  int deadlineMs, bool* reached);
    // Records while `player` (anything with start() and stop()) plays for
    // `playMs` and for `afterMs` once stopped: what the device still held.
    template <class Player>
    static QByteArray recordPlaying(Player& player, int playMs, int afterMs = 0)
    {
        return record([&] {
            player.start();
            QTest::qWait(playMs);
            player.stop();
            QTest::qWait(afterMs);
        });
    }

    // Strongest of `candidates` (Hz) in each window of `windowMs` of one
    // channel; 0 where the window is near silence.
    static QVector<int> dominantFrequencies(const QByteArray& samples, int channel, int windowMs,
                                            const QVector<int>& candidates);
    // Root mean square of one channel, 0..32768.
    static double rms(const QByteArray& samples, int channel);

private:
    QProcess parec;
    QByteArray taken; // read from parec before stop()
};

#endif // SOUNDRECORDER_H
