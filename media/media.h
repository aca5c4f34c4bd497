#ifndef MEDIA_H
#define MEDIA_H

#include "avhandles.h"
#include "mediaerrors.h"
#include "picturequeue.h"
#include "pictureschedule.h"
#include "seekrequest.h"
#include "segment.h"
#include "soundclock.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class AudioDecodeThread;
class Demuxer;
class QTimer;
class VideoDecodeThread;

// The playback engine for one media file: a facade on the window's thread
// over stages that own their state and each run a thread of their own.
//
//   Media (window's thread): the commands, the segment and the seek
//     request the stages read, the loop's decisions, the picture timer
//   Demuxer: the format context and the packet queues; reads the file,
//     carries out the seek requests
//   VideoDecodeThread: the picture decoder and converter; fills the
//     PictureQueue, which the window's thread shows from
//   AudioDecodeThread: the sound decoder, converter, stretcher, the kept
//     round, the played timeline and the device; publishes the SoundClock
//
// The stages get only what they need (the Segment, the SeekRequest, their
// queues) and report events: the pictures or the sound reached the mark
// out, a replay of the kept round ended. Only the facade decides a seek or
// a loop. Locks: each PacketQueue, the PictureQueue, the SoundClock and the
// SeekRequest has its own, `logMutex` guards `log`; no two are ever held
// together.
//
// Its public members speak microseconds of file time. Inside, positions,
// marks and seek targets are int64 units of the main stream's time base
// (the video stream when there is one, else the audio stream); clocks are
// seconds of playback time.
//
// When the file has sound and a device plays it, the sound is the master
// clock: the position is what the device has played, mapped back to media
// time, and the pictures are shown against it (a late one is dropped, an
// early one waits). Without sound, or without a device, the pictures keep
// the wall clock at the chosen speed.
//
// Every seek, including a loop's jump back, starts a new generation of the
// timeline; pictures and played sound carry the generation they belong to,
// so that a picture of the next round waits until its sound is heard.
class Media : public QObject
{
    Q_OBJECT
    friend class tst_Media;
    friend class tst_Playback;
    friend class DecodeBench;

public:
    // `powerOfTwo`: the display takes pictures whose sides are powers of
    // two only (an old OpenGL); the engine sizes and scales them for it.
    Media(QObject* parent, bool powerOfTwo);
    ~Media() override;

    // Times at this interface are microseconds of file time: the time
    // stamps of the recording (a stream may start later than 0), whatever
    // the speed. Stream units stay inside the engine.
    int64_t startPosition() const;
    int64_t duration() const;
    // The end of the main stream: startPosition() + duration(). Marks and
    // seeks are clamped to it.
    int64_t endPosition() const;
    int64_t markIn() const { return markInMicroseconds.load(); }
    int64_t markOut() const { return markOutMicroseconds.load(); }
    // A place in the main stream's own units (as an earlier version saved
    // them) in microseconds.
    int64_t microsecondsFromStreamUnits(int64_t units) const;
    bool isStopped() const { return segment.stopped.load(); }
    bool isPaused() const { return segment.paused.load(); }
    VideoPicture* picture(int id);
    float aspectRatio() const;
    QString logText() const;

    int64_t currentPosition() const;
    // A span of file time as hours, minutes and seconds.
    static QString formatTime(int64_t microseconds);
    void seek(int64_t position);
    // From the current position, by seconds of file time at any speed.
    void seekSeconds(double delta);
    void setMarkInAt(int64_t position);
    void setMarkOutAt(int64_t position);
    void setVolume(double left, double right);

    static int nearestPowerOfTwo(int n);

public slots:
    // The marks in microseconds of file time; 0 for the whole recording.
    bool open(const QString& file, int64_t markIn = 0, int64_t markOut = 0);
    void start();
    void stop();
    void play(bool startorstop);
    void pause(bool pause);
    void setLoop(bool loop = true);
    bool isLooping() const { return segment.loop.load(); }
    // Any speed, clamped to 0.25-3: pictures and sound (its pitch kept) follow.
    void setSpeed(double speed);
    double speed() const { return segment.speed.load(); }
    int audioSampleRate();
    int audioChannels();
    // The recording has a picture stream (a video, not sound alone).
    bool hasPictures() const;

signals:
    void frameReady(int id);
    void running(bool run);
    void paused(bool p);
    void markingChanged();
    // Played to the mark out without loop: paused at the mark in now.
    void segmentEnded();
    // The learner's sentence, and what kind of trouble it was.
    void error(const QString& msg, mediaerrors::Kind kind);

protected slots:
    void video_refresh_timer();
    void thread_terminated();

private:
    // Members only the window's thread may call check it, in every build
    // (a pointer compared: the tested build runs it too).
    void assertWindowThread() const
    {
        if (Q_UNLIKELY(QThread::currentThread() != thread()))
            qFatal("Media: called from another thread than the window's");
    }
    AVFormatContext* formatContext() const;
    bool isOpen() const { return formatContext() != nullptr; }
    // The decoders and the file let go (a failed open, destruction).
    void closeFile();
    // The same in units of the main stream, for the engine's threads.
    int64_t startUnits() const;
    int64_t durationUnits() const;
    // A stream that starts late (MPEG-TS recordings) ends at its start
    // plus its length.
    int64_t endUnits() const { return startUnits() + durationUnits(); }
    int64_t markInUnits() const { return segment.in.load(); }
    int64_t markOutUnits() const { return segment.out.load(); }
    int64_t positionUnits() const;
    AVRational positionStreamTimeBase() const;
    // Both marks, in microseconds, with their stream units beside them.
    void storeMarks(int64_t in, int64_t out);
    // A seek in stream units, from the window's thread.
    void seekUnits(int64_t position);
    int64_t unitsFromMicroseconds(int64_t microseconds) const;
    // Seconds of playback time of what is heard or shown now.
    double clock() const;
    QString localPath() const;
    QByteArray localFileName() const;
    AVStream* positionStream() const;
    void resetClocks();
    // The loop is decided here alone. End of the segment: back to the mark
    // in, pausing there without loop (from the picture or the sound thread,
    // which had taken the learner's seeks up to `learnerSeen`: an end the
    // learner has jumped away from meanwhile is nothing).
    void loopBack(int learnerSeen);
    // The sound reached the mark out: true when its kept round plays again.
    bool roundEnded(bool canReplay, int learnerSeen);
    // The kept round's replay ended at `at`: the file goes on.
    void replayLeft(int64_t at);
    // Asks the demuxer to seek, from any thread (see SeekRequest).
    void requestSeek(int64_t pos, bool keepPictures);
    void appendLog(const QString& line);
    // What the learner hears now, in media seconds, and its generation;
    // false when no sound clock runs (no sound, no device, or the device
    // has stopped reporting).
    bool heardNow(double& seconds, int& generation) const;
    // The picture timer's schedule against the sound; false when there is
    // no sound clock and the wall clock rules.
    bool showAgainstSound();
    // The picture slots and the scaler for pictures from `decoder`; why
    // not, when they cannot be made.
    std::optional<mediaerrors::Reason> preparePictures(const AVCodecContext& decoder, av::SwsContextPtr* scaler);
    static int interruptCallback(void* opaque);

    // The window's thread's, set up by open(); the stages get their own
    // share of it before they start.
    QString fileName;
    AVStream* audioStream = nullptr;
    int audioStreamIndex = -1;
    AVStream* mainStream = nullptr;
    int mainStreamIndex = -1;
    const int scaleFlags;
    const int pixelFormat;
    const bool powerOfTwo;
    int pictureWidth = 0; // of the picture slots
    int pictureHeight = 0;
    Demuxer* demuxer = nullptr; // owns the file and the packet queues
    VideoDecodeThread* videoThread = nullptr;
    AudioDecodeThread* audioThread = nullptr;

    // Between the threads, each with a lock of its own: the video thread
    // fills the picture queue and the window's thread shows it; the audio
    // thread publishes what is heard and any thread reads it; any thread
    // adds to the log.
    PictureQueue pictureQueue;
    mutable SoundClock soundClock;
    QString log;
    mutable QMutex logMutex;

    // The seek request, asked from any thread, carried out by the demuxer,
    // with the timeline's generations.
    SeekRequest seeks;

    // The segment and the commands, read by every stage; and the marks as
    // the learner set them (the segment has them in stream units).
    Segment segment;
    std::atomic<int64_t> markInMicroseconds{0};
    std::atomic<int64_t> markOutMicroseconds{0};
    std::atomic<int64_t> stopPosition{0}; // where the last stop left off

    // The window's thread's: the refresh timer that shows the pictures,
    // their schedule by the wall clock (its position read by any thread),
    // and since when a picture waits for its round's sound.
    QTimer* refreshTimer = nullptr;
    PictureSchedule pictureSchedule;
    // The file's second of the picture shown last: the place while nothing
    // sounds (stopped), whatever the speed was when it was shown.
    std::atomic<double> shownFileSeconds{0.0};
    int64_t waitingForSoundSince = 0;
};

#endif // MEDIA_H
