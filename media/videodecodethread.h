#ifndef VIDEODECODETHREAD_H
#define VIDEODECODETHREAD_H

#include "avhandles.h"

#include <QThread>

#include <cstdint>
#include <functional>

struct AVFrame;
struct AVStream;
class PacketQueue;
class PictureQueue;
class SeekRequest;
struct Segment;

// The picture pipeline: in its thread it takes the video packets, decodes
// them and converts each picture into a free slot of the picture queue,
// stamped with its time and the timeline's generation.
//
// It owns the decoder and the converter (set up on the window's thread
// while it does not run). It reads the segment and the seek request, and
// says when the pictures reach the mark out without sound to end the
// round (`endOfRound`, from its own thread); with sound it holds there
// until the sound starts the next round.
class VideoDecodeThread : public QThread
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString&)>;
    VideoDecodeThread(const Segment& segment, SeekRequest& seeks, PictureQueue& pictures, PacketQueue& packets,
                      Log log, std::function<void(int learnerSeen)> endOfRound, QObject* parent);
    ~VideoDecodeThread() override;

    // The opened decoder of `stream` and a converter to the pictures'
    // format (made again from each frame's own format); null when the file
    // shows no pictures. `soundEndsRounds`: the sound ends each round.
    void setDecoder(av::CodecContextPtr codec, av::SwsContextPtr converter, const AVStream* stream, int scaleFlags,
                    bool soundEndsRounds);
    AVCodecContext* codec() const { return decoder.get(); }
    bool hasConverter() const { return scaler != nullptr; }

protected:
    void run() override;

private:
    double synchronizeVideo(AVFrame* frame, double pts);
    void queuePicture(AVFrame* frame, double pts, double streamSeconds);
    void decodeFrames(AVFrame* frame);
    // At or past the mark out: without sound, the round ends; with sound,
    // hold until the sound starts the next round.
    bool endOfSegment(int64_t t, int learnerSeen);
    bool isStale() const;

    // The facade's, read here.
    const Segment& segment;
    SeekRequest& seeks;
    PictureQueue& pictureQueue;
    PacketQueue& packets;
    Log log;
    std::function<void(int learnerSeen)> roundEnded;

    // Set up on the window's thread while this thread does not run.
    av::CodecContextPtr decoder;
    av::SwsContextPtr scaler;
    const AVStream* stream = nullptr;
    int flags = 0;
    bool withSound = false;

    // This thread's own while it runs.
    int flushesTaken = 0;
    bool seekPending = false; // the next queued picture is the first after a seek
    bool holding = false;     // at the mark out, packets are dropped until the next flush
    int generation = 0;       // of the timeline the decoded pictures belong to
    // Playback seconds of the next picture, predicted from the last stamp
    // and the frame rate, for a picture that comes without one.
    double predictedPts = 0.0;
};

#endif // VIDEODECODETHREAD_H
