#ifndef AUDIODECODETHREAD_H
#define AUDIODECODETHREAD_H

#include "avhandles.h"
#include "sampleconverter.h"
#include "playedtimeline.h"
#include "timestretcher.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QThread>

#include <cstdint>
#include <vector>

class Media;

// Audio decoding thread: takes packets from the audio queue of its Media,
// decodes them, converts the samples to the interleaved signed 16-bit
// format the output was opened with, and pushes them to the output, whose
// free space paces this thread. It keeps the audio clock and, when the file
// has sound, ends each round of the segment: the pictures follow it.
//
// At any speed but 1.0 the sound goes through a time stretcher (its pitch
// kept); the marks apply to what goes in, and the stretcher is fed on
// across a loop's jump back, so that no round loses its start. A seek or a
// flush empties it.
//
// A round that started at the mark in is kept as it was played; every
// round after it plays from that copy, so that the jump back costs no seek
// and no decoder restart (the sound device never runs dry, whatever the
// load). A seek of the learner's or a moved mark ends the replay.
//
// It owns the sound device (`audio` of its Media): it opens it when it
// starts, writes, suspends it while paused, flushes it at a seek of the
// learner's (not at a loop's jump: the round plays to its end) and closes
// it when it ends; no
// other thread touches the device. Reading how much the device has played,
// it publishes the position the learner hears (Media::soundClock).
//
// It reads and writes the fields of its Media directly; Media is its parent.
// The converter, the sample buffer, the kept round and the timeline of what
// was played are this thread's alone.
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
    // The converted samples [offset, offset + length) of the converter's, at
    // the speed of the moment, to the device.
    // `inputEnd`: the media time just after the last of those samples.
    void playSamples(const QAudioFormat& out, int offset, int length, double inputEnd);
    void writeSamples(const QAudioFormat& out, char* data, int length);
    // Notes which media time the next `bytes` given to the device stand
    // for: those that end at input time `inputEnd`, less what the
    // stretcher still holds.
    void notePiece(const QAudioFormat& out, int bytes, double inputEnd);
    // Tells Media what the device is playing now (at most every 2 ms).
    void publishHeard(bool force = false);
    // Suspends the device while paused and resumes it after.
    void followPause();
    // After a seek of the learner's, drops what the device still holds:
    // it is from before the jump.
    void followLearnerSeek();
    bool isStale() const;
    // The segment has played to its mark out: replay it from the kept round,
    // or go back by a seek.
    void endOfRound();
    // One piece of the kept round to the device, unless the replay ends
    // meanwhile; the next round starts after its last piece.
    void replayPiece(const QAudioFormat& out);
    bool roundStillFits() const;
    bool replayStillValid() const;
    void restartPictures();
    void drainQueue(AVPacket* packet);
    int64_t inAudioUnits(int64_t position) const;

    Media* media;
    av::SampleConverter converter; // its buffer holds the samples converted last
    int flushesTaken = 0;
    int seekGenerationHeard = 0; // the learner's seek the device was last flushed for

    TimeStretcher stretcher;
    std::vector<int16_t> stretched;
    std::vector<uint8_t> round;   // the samples of the round being kept or replayed
    bool keepingRound = false;    // this round started at the mark in
    bool replaying = false;
    size_t replayOffset = 0;      // bytes of `round` already given to the device
    int64_t roundIn = 0;          // the marks the kept round was played between
    int64_t roundOut = 0;
    QAudioFormat roundFormat;

    PlayedTimeline timeline;
    int generation = 0;        // of the samples being given to the device
    double inputClock = 0.0;   // media time after the last decoded sample
    bool suspended = false;
    // Sleeps, noting how much later than asked it woke: how long a busy
    // machine kept this thread from the device (in the engine's log).
    void nap(unsigned long ms);
    int64_t worstLateUs = 0;
    QElapsedTimer sincePublished;
    int64_t lastFramesPlayed = -1;
    QElapsedTimer sincePlayed;     // since the device last played a frame (or had none to play)
};

#endif // AUDIODECODETHREAD_H
