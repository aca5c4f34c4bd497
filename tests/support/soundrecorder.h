#ifndef SOUNDRECORDER_H
#define SOUNDRECORDER_H

#include <QByteArray>
#include <QProcess>
#include <QVector>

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
    QByteArray stop();

    // Strongest of `candidates` (Hz) in each window of `windowMs` of one
    // channel; 0 where the window is near silence.
    static QVector<int> dominantFrequencies(const QByteArray& samples, int channel, int windowMs,
                                            const QVector<int>& candidates);
    // Root mean square of one channel, 0..32768.
    static double rms(const QByteArray& samples, int channel);

private:
    QProcess parec;
};

#endif // SOUNDRECORDER_H
