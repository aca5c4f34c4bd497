#ifndef QTAUDIOOUTPUT_H
#define QTAUDIOOUTPUT_H

#include "audiooutput.h"

#include <QMutex>

class QAudioSink;
class QIODevice;

// The output through Qt's QAudioSink in push mode, on every platform. It
// cannot drop what the device holds and keep its stream: a flush stops the
// sink and starts it again, and the frames count on from what was played.
class QtAudioOutput : public AudioOutput
{
public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    bool open(const QAudioDevice& device, int sampleRate, int sampleSize, int channels) override;
    void close() override;
    int write(char* data, int len) override;
    void suspend() override;
    void resume() override;
    void flush() override;
    int64_t framesWritten() const override;
    int64_t framesPlayed() const override;
    QAudioFormat format() const override;
    bool isOpen() const override;

private:
    // How long a closed sink is kept before it is deleted.
    static constexpr int retireMs = 2000;
    void closeLocked();
    static void retire(std::unique_ptr<QAudioSink> sink);
    int64_t framesPlayedLocked() const;

    QAudioFormat currentFormat;
    std::unique_ptr<QAudioSink> output;
    QIODevice* device = nullptr; // owned by output
    int64_t written = 0;         // frames, since open()
    int64_t playedBefore = 0;    // frames played before the sink last started
    mutable QMutex mutex;
};

#endif // QTAUDIOOUTPUT_H
