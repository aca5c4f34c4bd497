#ifndef AUDIOOUTPUT_H
#define AUDIOOUTPUT_H

#include <QAudioDevice>
#include <QAudioFormat>

#include <atomic>
#include <cstdint>
#include <memory>

// The audio output of one Media: a stream to the sound device that takes
// interleaved signed 16-bit samples and applies a gain to each channel.
//
// Threads: the stream has one owner, the audio decoding thread, which
// opens, writes, suspends, resumes, flushes, asks how much was played and
// closes it. Only the gains are set from the GUI thread: they are atomics.
// format() and isOpen() may be asked from any thread; implementations
// serialise them with the owner's calls and with destruction.
//
// Frames are counted along the stream since open(): framesWritten() is the
// end of what the device was given, framesPlayed() how far it has played
// (by the device's own clock). After flush() the frames it dropped are
// given again: framesWritten() steps back to the end of what will still be
// heard, and the next write() continues from there.
class AudioOutput
{
public:
    // The output that plays here: Qt's sink, or PulseAudio's own stream
    // where the program was built with it and LENMOSS_SOUND_OUTPUT=pulse.
    static std::unique_ptr<AudioOutput> create();

    AudioOutput() = default;
    virtual ~AudioOutput();

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Makes sure an output for this format is open on the device. When the
    // device cannot take the rate or channel count, the output is opened at
    // the device's preferred ones (still 16-bit): callers read format() and
    // convert to it.
    virtual bool open(const QAudioDevice& device, int sampleRate, int sampleSize, int channels) = 0;
    virtual void close() = 0;
    // Pushes up to len bytes, scaled by the gains in place; returns the
    // number the device accepted.
    virtual int write(char* data, int len) = 0;
    // Pauses and resumes the device, keeping what it still has to play.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Drops what the device holds and has not begun to play: after a jump,
    // the sound from before it stops at once.
    virtual void flush() = 0;
    virtual int64_t framesWritten() const = 0;
    virtual int64_t framesPlayed() const = 0;
    virtual QAudioFormat format() const = 0;
    virtual bool isOpen() const = 0;

    // What the sound mixer calls the stream (the recording's name), taken
    // at the next open(); before the owner starts. Qt's sink names its
    // stream itself and leaves this unused.
    void setTitle(const QString& title) { streamTitle = title; }

    void setVolume(double left, double right);
    float leftGain() const { return leftVolume.load(); }
    float rightGain() const { return rightVolume.load(); }

    // Scales whole frames of 16-bit (or 8-bit unsigned) samples in place.
    static void applyVolume(char* data, int len, const QAudioFormat& format, float left, float right);
    // Interleaved signed 16-bit at this rate and channel count.
    static QAudioFormat pcmFormat(int sampleRate, int channels);

protected:
    QString streamTitle;

private:
    std::atomic<float> leftVolume{0.5f};
    std::atomic<float> rightVolume{0.5f};
};

#endif // AUDIOOUTPUT_H
