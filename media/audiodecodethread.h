#ifndef AUDIODECODETHREAD_H
#define AUDIODECODETHREAD_H

#include "avhandles.h"
#include "sampleconverter.h"
#include "playedtimeline.h"
#include "timestretcher.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AudioOutput;
class PacketQueue;
class SeekRequest;
class SoundClock;
struct Segment;

// The sound pipeline: in its thread it takes packets from the audio queue,
// decodes them, converts the samples to the interleaved signed 16-bit
// format the output was opened with, and pushes them to the output, whose
// free space paces this thread. It keeps the time of the last sound it
// decoded and publishes what the device plays (the SoundClock); when the
// file has sound, it ends each round of the segment: the pictures follow
// it.
//
// At any speed but 1.0 the sound goes through a time stretcher (its pitch
// kept); the marks apply to what goes in, and the stretcher is fed on
// across a loop's jump back, so that no round loses its start. A seek or a
// flush empties it.
//
// A round that started at the mark in is kept as it was played; the rounds
// after it may play from that copy, so that the jump back costs no seek
// and no decoder restart (the sound device never runs dry, whatever the
// load). A seek of the learner's or a moved mark ends the replay.
//
// It owns the decoder, the converter, the stretcher, the kept round, the
// timeline of what was played and the sound device: it opens the device
// when it starts, writes, suspends it while paused, flushes it at a seek
// of the learner's (not at a loop's jump: the round plays to its end) and
// closes it when it ends. It decides no seek and no loop: it reports the
// end of a round and the end of a replay, and the engine's facade decides
// (Events, called from this thread).
class AudioDecodeThread : public QThread
{
    Q_OBJECT
public:
    struct Events {
        // The sound reached the mark out. `canReplay`: the round was kept
        // whole, between the marks as they are, for the output as it is.
        // True: the next round plays from the kept copy (the facade has
        // started the pictures' next round); false: the facade seeks back.
        // `learnerSeen`: the learner's seeks taken when the end was decided.
        std::function<bool(bool canReplay, int learnerSeen)> roundEnded;
        // The replay ended (a moved mark, a seek of the learner's, loop
        // off) at `at` (units of the main stream) in the kept round.
        std::function<void(int64_t at)> replayLeft;
    };
    using Log = std::function<void(const QString&)>;
    AudioDecodeThread(const Segment& segment, SeekRequest& seeks, PacketQueue& packets, SoundClock& heard, Log log,
                      Events events, QObject* parent);
    ~AudioDecodeThread() override;

    // Set up on the window's thread while it does not run: the opened
    // decoder of `stream` (null: no sound) and the time base of the main
    // stream, in whose units the marks and seek targets count.
    void setDecoder(av::CodecContextPtr codec, const AVStream* stream, AVRational mainTimeBase);
    AVCodecContext* codec() const { return decoder.get(); }
    // The device and format it opens when it starts.
    void setOutput(const QAudioDevice& device, int rate, int channels);
    // What the sound mixer calls the stream; before the thread starts.
    void setTitle(const QString& title);
    // Any thread: the output applies it under its own lock.
    void setVolume(double left, double right);
    // The file's second of the last sound decoded: the position where no
    // device plays. Any thread.
    double decodedSeconds() const { return decodedClock.load(); }
    void resetClock() { decodedClock = 0.0; }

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
    // Publishes what the device is playing now (at most every 2 ms).
    void publishHeard(bool force = false);
    // Suspends the device while paused and resumes it after.
    void followPause();
    // After a seek of the learner's, drops what the device still holds:
    // it is from before the jump.
    void followLearnerSeek();
    bool isStale() const;
    // The segment has played to its mark out: says so, with whether the
    // kept round could play again.
    void endOfRound();
    // One piece of the kept round to the device, unless the replay ends
    // meanwhile; the next round starts after its last piece.
    void replayPiece(const QAudioFormat& out);
    bool roundStillFits() const;
    bool replayStillValid() const;
    // The facade's answer to the end of a round: replay or not.
    void startNextRound(bool replay);
    void drainQueue(AVPacket* packet);
    int64_t inAudioUnits(int64_t position) const;
    // Sleeps, noting how much later than asked it woke: how long a busy
    // machine kept this thread from the device (in the engine's log).
    void nap(unsigned long ms);

    // The facade's, read here (the seek request is also asked from here).
    const Segment& segment;
    SeekRequest& seeks;
    PacketQueue& packets;
    SoundClock& soundClock;
    Log log;
    Events events;

    // Set up on the window's thread while this thread does not run; the
    // volume and the decoded clock are safe from any thread.
    av::CodecContextPtr decoder;
    const AVStream* stream = nullptr;
    AVRational mainTimeBase{1, 1};
    std::unique_ptr<AudioOutput> audio;
    QAudioDevice outputDevice;
    int outputRate = 0;
    int outputChannels = 0;
    std::atomic<double> decodedClock{0.0};

    // This thread's own while it runs.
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
    int64_t worstLateUs = 0;
    QElapsedTimer sincePublished;
    int64_t lastFramesPlayed = -1;
    QElapsedTimer sincePlayed;     // since the device last played a frame (or had none to play)
};

#endif // AUDIODECODETHREAD_H
