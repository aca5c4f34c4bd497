#ifndef VIDEODECODETHREAD_H
#define VIDEODECODETHREAD_H

#include <QThread>

#include <cstdint>

struct AVFrame;

class Media;

// Video decoding thread: turns video packets into RGB pictures in the picture queue of its Media.
// It reads and writes the fields of its Media directly; Media is its parent.
class VideoDecodeThread : public QThread
{
    Q_OBJECT
public:
    explicit VideoDecodeThread(Media* media);

protected:
    void run() override;

private:
    double synchronizeVideo(AVFrame* frame, double pts);
    void queuePicture(AVFrame* frame, double pts, double streamSeconds);
    void decodeFrames(AVFrame* frame);
    // At or past the mark out: without sound, back to the mark in (and pause
    // without loop); with sound, hold until the sound starts the next round.
    bool endOfSegment(int64_t t);
    bool isStale() const;

    Media* media;
    int flushesTaken = 0;
    bool seekPending = false; // the next queued picture is the first after a seek
    bool holding = false;     // at the mark out, packets are dropped until the next flush
    int generation = 0;       // of the timeline the decoded pictures belong to
    // Playback seconds of the next picture, predicted from the last stamp
    // and the frame rate, for a picture that comes without one.
    double predictedPts = 0.0;
};

#endif // VIDEODECODETHREAD_H
