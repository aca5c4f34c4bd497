#ifndef MEDIA_H
#define MEDIA_H

#include "avhandles.h"
#include "mediaerrors.h"
#include "packetqueue.h"
#include "picturequeue.h"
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
// `audio`; they work on the fields below directly.
// Locks: each PacketQueue and the PictureQueue has its own mutex,
// `logMutex` guards `log`, `seekMutex` the seek request; no two are ever
// held together.
// Flags, marks, seek requests and clocks shared between threads are atomics;
// the sound clock, which the audio thread publishes, has a lock of its own.
//
// Positions, marks and seek targets are int64 ticks of the main stream's
// time base (the video stream when there is one, else the audio stream);
// clocks are seconds of playback time.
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

    int64_t startPosition() const;
    int64_t duration() const;
    // Time stamp of the end of the main stream: startPosition() + duration().
    // Marks and seeks are clamped to it.
    int64_t endPosition() const;
    // Time base of positions: that of the main stream.
    AVRational positionStreamTimeBase() const;
    // A span of media time in milliseconds as stream units of positions.
    int64_t unitsFromMilliseconds(int64_t milliseconds) const;
    int64_t unitsFromMicroseconds(int64_t microseconds) const;
    int64_t microsecondsFromUnits(int64_t units) const;
    int64_t markIn() const { return markInPosition.load(); }
    int64_t markOut() const { return markOutPosition.load(); }
    bool isStopped() const { return stopped.load(); }
    bool isPaused() const { return pausedFlag.load(); }
    VideoPicture* picture(int id);
    float aspectRatio() const;
    QString logText() const;

    int64_t currentPosition() const;
    double clock() const;
    QString formatTime(int64_t pos) const;
    void seek(int64_t pos);
    void seekSeconds(double delta);
    void seekRelative(int64_t delta);
    void setMarkInAt(int64_t pos);
    void setMarkOutAt(int64_t pos);
    void setVolume(double left, double right);

    static int nearestPowerOfTwo(int n);

public slots:
    bool open(const QString& file, int64_t markIn = 0, int64_t markOut = 0);
    void start();
    void stop();
    void play(bool startorstop);
    void pause(bool pause);
    void resetMarkIn();
    void resetMarkOut();
    void setMarkIn();
    void setMarkOut();
    void setLoop(bool loop = true);
    // One of the engine's own speeds: 0.25, 0.333, 0.5, 1, 2 or 3 (index 0-5;
    // anything else is 1).
    void setPlaySpeed(int playspeed);
    // Any speed, clamped to 0.25-3: pictures and sound (its pitch kept) follow.
    void setSpeed(double speed);
    double speed() const { return playSpeed.load(); }
    void seekBackward();
    void seekForward();
    void seekBegin();
    void setOptionAllowDirtySeek(bool dirty = false);
    int audioSampleRate();
    int audioBitRate();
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
    // Seconds of playback time per stream unit of the main stream.
    double secondsPerUnit() const;
    QString localPath() const;
    QByteArray localFileName() const;
    int openStreamComponent(int index);
    AVStream* positionStream() const;
    void resetClocks();
    // End of the segment: back to the mark in, pausing there without loop.
    void loopBack();
    // Asks the parsing thread to seek, from any thread. A learner's seek
    // (keepPictures false) replaces a loop's jump back that has not been
    // carried out yet; a loop's jump never replaces a learner's seek.
    void requestSeek(int64_t pos, bool keepPictures);
    // The parsing thread's side: the target of the request it carries out
    // now (brought into the segment), and its serial number; then, once
    // the queues are flushed for it, the request is done unless a newer one
    // came meanwhile (that one is carried out next).
    struct SeekOrder {
        int64_t target = 0;
        int serial = 0;
    };
    SeekOrder takeSeek();
    void finishSeek(int serial);
    bool learnerSeekPending() const { return seekRequest && !seekKeepsPictures; }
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

    QString fileName;
    QString log;
    mutable QMutex logMutex;
    av::FormatContextPtr formatContext;
    AVStream* audioStream = nullptr;
    int audioStreamIndex = -1;
    PacketQueue audioQueue;
    av::CodecContextPtr audioCodec;
    AVStream* mainStream = nullptr;
    av::SwsContextPtr scaler;
    int mainStreamIndex = -1;
    PacketQueue videoQueue;
    av::CodecContextPtr videoCodec;
    // The seek request: written under seekMutex (requestSeek, takeSeek,
    // finishSeek), read without it by the decoders.
    mutable QMutex seekMutex;
    int seekSerial = 0; // under seekMutex
    std::atomic<bool> seekRequest{false};
    std::atomic<bool> seekBackwardFlag{false};
    std::atomic<bool> allowDirtySeek{false};
    std::atomic<int64_t> seekTarget{0};
    std::atomic<int64_t> markInPosition{0};
    std::atomic<int64_t> markOutPosition{0};
    std::atomic<int64_t> stopPosition{0};
    std::atomic<double> frameTimer{0.0};
    std::atomic<double> frameLastPts{0.0};
    std::atomic<double> frameLastDelay{0.04};
    std::atomic<double> videoCurrentPts{0.0};
    std::atomic<int64_t> videoCurrentPtsTime{0};
    std::atomic<double> audioClock{0.0};
    QTimer* refreshTimer = nullptr;
    std::atomic<double> playSpeed{1.0};
    PictureQueue pictureQueue;
    std::atomic<bool> seekKeepsPictures{false};
    int scaleFlags;
    int pictureWidth;
    int pictureHeight;
    int pixelFormat;
    bool powerOfTwo;
    ParsingThread* parsingThread = nullptr;
    VideoDecodeThread* videoThread = nullptr;
    AudioDecodeThread* audioThread = nullptr;
    std::atomic<bool> stopped{true};
    // Set by stop() and destruction: blocking reads give up at once.
    std::atomic<bool> abortReads{false};
    std::atomic<int> readError{0}; // the reader's error that ended playback
    std::atomic<bool> loop{true};
    std::atomic<bool> pausedFlag{false};
    std::atomic<bool> lastPaused{false};
    // Paused by the end of the segment, not by the learner: the device
    // plays out what it has instead of holding it.
    std::atomic<bool> pausedAtSegmentEnd{false};
    std::unique_ptr<IAudio> audio;
    // The device and format the audio thread opens `audio` with, chosen by start().
    QAudioDevice outputDevice;
    int outputRate = 0;
    int outputChannels = 0;

    // What the learner hears: published by the audio thread, read here.
    mutable SoundClock soundClock;
    std::atomic<int> timelineGeneration{0};
    std::atomic<int> learnerSeekGeneration{0}; // that of the learner's last seek
    int64_t waitingForSoundSince = 0;          // GUI thread: a picture waits for its round's sound

    // Streams the scan picked, before their decoders were opened.
    int scannedVideoIndex = -1;
    int scannedAudioIndex = -1;
};

#endif // MEDIA_H
