#ifndef AUDIODECODETHREAD_H
#define AUDIODECODETHREAD_H

#include "avhandles.h"

#include <QAudioFormat>
#include <QThread>

#include <cstdint>
#include <vector>

class Media;

// Audio decoding thread: takes packets from the audio queue of its Media,
// decodes them, converts the samples to the interleaved signed 16-bit
// format the output was opened with, and pushes them to the output, whose
// free space paces this thread. It keeps the audio clock and, for files
// without video, watches for the end of the segment.
// It reads and writes the fields of its Media directly; Media is its parent.
// The converter and the sample buffer are used by this thread alone.
class AudioDecodeThread : public QThread
{
    Q_OBJECT
public:
    explicit AudioDecodeThread(Media* media);
    ~AudioDecodeThread() override;

protected:
    void run() override;

private:
    void decodePacket(AVPacket* packet, AVFrame* frame);
    bool convert(const AVFrame* frame, const QAudioFormat& out);
    void writeSamples(const QAudioFormat& out, int offset, int length);
    bool isStale() const;
    int64_t inAudioUnits(int64_t position) const;

    Media* media;
    av::SwrContextPtr converter;
    AVChannelLayout converterInLayout{};
    int converterInFormat = -1;
    int converterInRate = 0;
    QAudioFormat converterOut;
    std::vector<uint8_t> sampleBuffer;
    int sampleBytes = 0;
    int flushesTaken = 0;
};

#endif // AUDIODECODETHREAD_H
