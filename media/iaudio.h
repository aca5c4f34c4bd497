#ifndef IAUDIO_H
#define IAUDIO_H

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <memory>

class QAudioSink;
class QIODevice;

// The audio output of one Media: a QAudioSink in push mode that takes
// interleaved signed 16-bit samples and applies a gain to each channel.
//
// Threads: the sink has one owner, the audio decoding thread, which opens,
// writes, suspends, resumes, asks how much was played and closes it (the
// sink is made in that thread and never touched from another). Only the
// gains are set from the GUI thread: they are atomics. `mutex` serialises
// the owner's calls with format() and isOpen() from elsewhere and with
// destruction.
class IAudio
{
public:
    IAudio();
    virtual ~IAudio();

    IAudio(const IAudio&) = delete;
    IAudio& operator=(const IAudio&) = delete;

    // Makes sure an output for this format is open on the device. When the
    // device cannot take the rate or channel count, the output is opened at
    // the device's preferred ones (still 16-bit): callers read format() and
    // convert to it.
    bool open(const QAudioDevice& device, int sampleRate, int sampleSize, int channels);
    void close();
    // Pushes up to len bytes; returns the number the device accepted.
    int write(char* data, int len);
    // Pauses and resumes the device, keeping what it still has to play.
    void suspend();
    void resume();
    // Frames written since open() and frames the device has played of them
    // (by the device's own clock): the difference is still to be heard.
    int64_t framesWritten() const;
    int64_t framesPlayed() const;
    void setVolume(double left, double right);

    QAudioFormat format() const;
    bool isOpen() const;
    float leftGain() const { return leftVolume.load(); }
    float rightGain() const { return rightVolume.load(); }

    // Scales whole frames of 16-bit (or 8-bit unsigned) samples in place.
    static void applyVolume(char* data, int len, const QAudioFormat& format, float left, float right);

private:
    void closeLocked();

    QAudioFormat currentFormat;
    std::unique_ptr<QAudioSink> output;
    QIODevice* device = nullptr; // owned by output
    int64_t written = 0;         // frames, since open()
    std::atomic<float> leftVolume{0.5f};
    std::atomic<float> rightVolume{0.5f};
    mutable QMutex mutex;
};

#endif // IAUDIO_H
