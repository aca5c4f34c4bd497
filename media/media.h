#ifndef MEDIA_H
#define MEDIA_H

#include "avhandles.h"
#include "mediaerrors.h"
#include "packetqueue.h"
#include "picturequeue.h"
#include "pictureschedule.h"
#include "seekrequest.h"
#include "soundclock.h"

#include <QAudioDevice>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class AudioDecodeThread;
class IAudio;
class ParsingThread;
class QTimer;
class VideoDecodeThread;

// The playback engine for one media file.
//
// Threads: construction, open(), the accessors and destruction run on the
// GUI thread. While playing, ParsingThread fills videoQueue and audioQueue,
// VideoDecodeThread fills pictureQueue and AudioDecodeThread feeds
// `audio`; the fields below are grouped by the thread that owns them.
// Locks: each PacketQueue, the PictureQueue and the SoundClock has its own,
// `logMutex` guards `log`, the SeekRequest has its own; no two are ever
// held together. Flags, marks and clocks shared between threads are atomics.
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
    friend class ParsingThread;
    friend class VideoDecodeThread;
    friend class AudioDecodeThread;
    friend class tst_Media;
    friend class tst_Playback;
    friend class DecodeBench;

public:
    Media(QObject* parent, bool powerOfTwo, int scaleFlags, int pixelFormat, int width, int height);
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
    // A place an earlier version saved in the main stream's own units.
    int64_t microsecondsFromStreamUnits(int64_t units) const;
    bool isStopped() const { return stopped.load(); }
    bool isPaused() const { return pausedFlag.load(); }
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
    // Any speed, clamped to 0.25-3: pictures and sound (its pitch kept) follow.
    void setSpeed(double speed);
    double speed() const { return playSpeed.load(); }
    int audioSampleRate();
    int audioChannels();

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
    // Members only the window's thread may call check it (in debug builds).
    void assertWindowThread() const
    {
        Q_ASSERT_X(QThread::currentThread() == thread(), "Media", "called from another thread than the window's");
    }
    bool isOpen() const { return formatContext != nullptr; }
    // The same in units of the main stream, for the engine's threads.
    int64_t startUnits() const;
    int64_t durationUnits() const;
    // A stream that starts late (MPEG-TS recordings) ends at its start
    // plus its length.
    int64_t endUnits() const { return startUnits() + durationUnits(); }
    int64_t markInUnits() const { return markInPosition.load(); }
    int64_t markOutUnits() const { return markOutPosition.load(); }
    int64_t positionUnits() const;
    AVRational positionStreamTimeBase() const;
    // Both marks, in microseconds, with their stream units beside them.
    void storeMarks(int64_t in, int64_t out);
    // A seek in stream units, from the window's thread.
    void seekUnits(int64_t position);
    int64_t unitsFromMicroseconds(int64_t microseconds) const;
    int64_t microsecondsFromUnits(int64_t units) const;
    // Seconds of playback time per stream unit of the main stream.
    double secondsPerUnit() const;
    // Seconds of playback time of what is heard or shown now.
    double clock() const;
    QString localPath() const;
    QByteArray localFileName() const;
    int openStreamComponent(int index);
    AVStream* positionStream() const;
    void resetClocks();
    // End of the segment: back to the mark in, pausing there without loop.
    void loopBack();
    // Asks the parsing thread to seek, from any thread (see SeekRequest).
    void requestSeek(int64_t pos, bool keepPictures);
    void appendLog(const QString& line);
    // What the learner hears now, in media seconds, and its generation;
    // false when no sound clock runs (no sound, no device, or the device
    // has stopped reporting).
    bool heardNow(double& seconds, int& generation) const;
    // The picture timer's schedule against the sound; false when there is
    // no sound clock and the wall clock rules.
    bool showAgainstSound();
    // Why a stream that was found cannot be played, in the learner's words.
    mediaerrors::Reason streamProblem(int index) const;
    static int interruptCallback(void* opaque);

    // Set up by open() on the window's thread while no other thread runs;
    // read by all of them while playing.
    QString fileName;
    av::FormatContextPtr formatContext;
    AVStream* audioStream = nullptr;
    int audioStreamIndex = -1;
    av::CodecContextPtr audioCodec; // then the audio thread's
    AVStream* mainStream = nullptr;
    int mainStreamIndex = -1;
    av::CodecContextPtr videoCodec; // then the video thread's
    av::SwsContextPtr scaler;       // then the video thread's
    int scaleFlags;
    int pictureWidth;
    int pictureHeight;
    int pixelFormat;
    bool powerOfTwo;
    // Streams the scan picked, before their decoders were opened.
    int scannedVideoIndex = -1;
    int scannedAudioIndex = -1;
    ParsingThread* parsingThread = nullptr;
    VideoDecodeThread* videoThread = nullptr;
    AudioDecodeThread* audioThread = nullptr;

    // Between the threads, each with a lock of its own: the parsing thread
    // fills the packet queues and the decoders take from them; the video
    // thread fills the picture queue and the window's thread shows it; the
    // audio thread publishes what is heard and any thread reads it; any
    // thread adds to the log.
    PacketQueue audioQueue;
    PacketQueue videoQueue;
    PictureQueue pictureQueue;
    mutable SoundClock soundClock;
    QString log;
    mutable QMutex logMutex;

    // The seek request, asked from any thread, carried out by the parsing
    // thread, with the timeline's generations.
    SeekRequest seeks;

    // The segment and the commands: set on the window's thread (the end of
    // a segment without loop pauses from a decoding thread), read by all.
    // The marks as the learner set them, and in stream units for the threads.
    std::atomic<int64_t> markInMicroseconds{0};
    std::atomic<int64_t> markOutMicroseconds{0};
    std::atomic<int64_t> markInPosition{0};
    std::atomic<int64_t> markOutPosition{0};
    std::atomic<bool> loop{true};
    std::atomic<double> playSpeed{1.0};
    std::atomic<bool> stopped{true};
    // Set by stop() and destruction: blocking reads give up at once.
    std::atomic<bool> abortReads{false};
    std::atomic<bool> pausedFlag{false};
    // Paused by the end of the segment, not by the learner: the device
    // plays out what it has instead of holding it.
    std::atomic<bool> pausedAtSegmentEnd{false};
    std::atomic<int64_t> stopPosition{0}; // where the last stop left off

    // The parsing thread's: the pause it last passed on to the reader, and
    // the reader's error that ended playback (read by the window's thread).
    std::atomic<bool> lastPaused{false};
    std::atomic<int> readError{0};

    // The audio thread's: it opens and feeds `audio` (the volume is set from
    // the window's thread, under the output's own lock) with the device and
    // format start() chose before it ran, and keeps the time of the last
    // sound it decoded, the position where no device plays.
    std::unique_ptr<IAudio> audio;
    QAudioDevice outputDevice;
    int outputRate = 0;
    int outputChannels = 0;
    std::atomic<double> audioClock{0.0};

    // The window's thread's: the refresh timer that shows the pictures,
    // their schedule by the wall clock (its position read by any thread),
    // and since when a picture waits for its round's sound.
    QTimer* refreshTimer = nullptr;
    PictureSchedule pictureSchedule;
    int64_t waitingForSoundSince = 0;
};

#endif // MEDIA_H
