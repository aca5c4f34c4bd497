// Playback control of Media: start, stop, pause, seeks, marks, speed, the
// position clocks and the refresh timer that shows the pictures.

#include "media.h"

#include "audiodecodethread.h"
#include "iaudio.h"
#include "mediaerrors.h"
#include "medialog.h"
#include "parsingthread.h"
#include "timestretcher.h"
#include "videodecodethread.h"

#include <QMediaDevices>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>

namespace {

double nowSeconds()
{
    return static_cast<double>(av_gettime()) / 1000000.0;
}

} // namespace

AVRational Media::positionStreamTimeBase() const
{
    const AVStream* stream = positionStream();
    return stream ? stream->time_base : AVRational{1, 1};
}

int64_t Media::unitsFromMilliseconds(int64_t milliseconds) const
{
    return av_rescale_q(milliseconds, AVRational{1, 1000}, positionStreamTimeBase());
}

double Media::secondsPerUnit() const
{
    const AVStream* stream = positionStream();
    if (!stream || stream->time_base.den == 0)
        return 0.0;
    return av_q2d(stream->time_base) / playSpeed.load();
}

void Media::start()
{
    if (!stopped || !isOpen())
        return;
    // Speech needs no more than stereo at 48 kHz: more channels or a higher
    // rate are mixed down (a stretched 192 kHz 8-channel sound would cost
    // sixteen times the work for nothing a learner hears).
    if (audioStreamIndex >= 0)
        audio->open(QMediaDevices::defaultAudioOutput(), std::min(audioCodec->sample_rate, 48000), 16,
                    std::min(audioCodec->ch_layout.nb_channels, 2));

    stopped = false;
    if (abortReads.exchange(false) && formatContext->pb) {
        // The last stop may have broken off a read: the reader's error is
        // ours, not the file's, and the seek below finds the place again.
        formatContext->pb->error = 0;
        formatContext->pb->eof_reached = 0;
        if (stopPosition <= 0)
            stopPosition = std::max<int64_t>(1, startPosition());
    }
    readError = 0;
    resetClocks();

    if (stopPosition > 0) {
        seekBackwardFlag = true;
        seek(stopPosition);
    } else if (markIn() > startPosition()) {
        seekBackwardFlag = true;
        seek(markIn());
    }

    if (!pausedFlag) {
        pausedFlag = true;
        pause(false);
        lastPaused = false;
    }

    parsingThread->start(QThread::InheritPriority);
    if (videoCodec)
        videoThread->start(QThread::InheritPriority);
    if (audioStreamIndex >= 0)
        audioThread->start(QThread::InheritPriority);
    emit running(true);
}

void Media::stop()
{
    if (stopped || !isOpen())
        return;
    stopped = true;
    abortReads = true;
    parsingThread->wait();
    videoQueue.flush();
    audioQueue.flush();
    {
        QMutexLocker locker(&pictureMutex);
        pictureCondition.wakeAll();
    }
    videoThread->wait();
    audioThread->wait();
    stopPosition = currentPosition();
    emit running(false);
}

void Media::play(bool startorstop)
{
    if (startorstop)
        start();
    else
        stop();
}

void Media::pause(bool p)
{
    if (stopped || p == pausedFlag)
        return;
    pausedFlag = p;
    if (!p) {
        videoCurrentPts = clock();
        frameTimer = frameTimer + static_cast<double>(av_gettime() - videoCurrentPtsTime) / 1000000.0;
        // pause(true) may come from a decoding thread; the timer belongs to the GUI thread.
        refreshTimer->start(10);
    }
    emit paused(p);
}

void Media::resetMarkIn()
{
    setMarkInAt(startPosition());
}

void Media::resetMarkOut()
{
    setMarkOutAt(endPosition());
}

void Media::setMarkIn()
{
    setMarkInAt(currentPosition());
}

void Media::setMarkOut()
{
    setMarkOutAt(currentPosition());
}

void Media::setLoop(bool on)
{
    loop = on;
}

void Media::setPlaySpeed(int playspeed)
{
    static constexpr double speeds[] = {0.25, 0.333, 0.5, 1.0, 2.0, 3.0};
    setSpeed((playspeed >= 0 && playspeed < 6) ? speeds[playspeed] : 1.0);
}

void Media::setSpeed(double speed)
{
    playSpeed = std::isfinite(speed) ? std::clamp(speed, TimeStretcher::slowest, TimeStretcher::fastest) : 1.0;
    appendLog(tr("Playing speed set to %2.\n").arg(playSpeed.load(), 0, 'g'));
}

void Media::seekBackward()
{
    seekRelative(static_cast<int64_t>(-0.1 * static_cast<double>(duration())));
}

void Media::seekForward()
{
    seekRelative(static_cast<int64_t>(0.1 * static_cast<double>(duration())));
}

void Media::seekBegin()
{
    seek(startPosition());
}

void Media::setOptionAllowDirtySeek(bool dirty)
{
    allowDirtySeek = dirty;
}

void Media::seek(int64_t pos)
{
    requestSeek(pos, false);
    // The refresh timer may be set for a frame duration or more: look for
    // the target picture sooner. Only the GUI thread may touch it.
    if (pictureSeekPending && refreshTimer->isActive() && refreshTimer->remainingTime() > 10
        && QThread::currentThread() == thread())
        refreshTimer->start(10);
}

void Media::loopBack()
{
    // The pictures queued before the mark out belong to the segment: they
    // are still shown. After any other seek they are stale and dropped.
    requestSeek(markIn(), true);
    if (!loop)
        pause(true);
}

void Media::requestSeek(int64_t pos, bool keepPictures)
{
    if (!isOpen() || stopped || seekRequest)
        return;
    seekTarget = std::max(startPosition(), std::min(endPosition(), pos));
    seekKeepsPictures = keepPictures;
    if (!keepPictures && videoCodec)
        pictureSeekPending = true;
    seekRequest = true;
}

void Media::seekSeconds(double delta)
{
    if (!isOpen() || stopped || seekRequest)
        return;
    const auto t = static_cast<int64_t>((clock() + delta) * 1000000.0 * playSpeed.load());
    seek(av_rescale_q(t, AVRational{1, 1000000}, positionStream()->time_base));
}

void Media::seekRelative(int64_t delta)
{
    if (!isOpen() || stopped || seekRequest)
        return;
    seek(currentPosition() + delta);
}

void Media::setMarkInAt(int64_t pos)
{
    if (!isOpen())
        return;
    markInPosition = std::max(startPosition(), std::min(markOut(), pos));
    emit markingChanged();
}

void Media::setMarkOutAt(int64_t pos)
{
    if (!isOpen())
        return;
    markOutPosition = std::max(markIn(), std::min(endPosition(), pos));
    emit markingChanged();
}

void Media::setVolume(double left, double right)
{
    audio->setVolume(left, right);
}

double Media::clock() const
{
    if (!videoCodec)
        return audioClock;
    if (pausedFlag)
        return videoCurrentPts;
    return videoCurrentPts + static_cast<double>(av_gettime() - videoCurrentPtsTime) / 1000000.0;
}

int64_t Media::currentPosition() const
{
    const AVStream* stream = positionStream();
    if (!stream || stream->time_base.num == 0)
        return 0;
    const double seconds = videoCodec ? videoCurrentPts.load() : audioClock.load();
    return static_cast<int64_t>(playSpeed * seconds / av_q2d(stream->time_base));
}

QString Media::formatTime(int64_t pos) const
{
    const AVStream* stream = positionStream();
    const double perUnit = stream ? av_q2d(stream->time_base) : 0.0;
    const auto s = static_cast<int64_t>(static_cast<double>(pos) * perUnit / playSpeed);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

float Media::aspectRatio() const
{
    if (!videoCodec || videoCodec->height == 0)
        return 1.0f;
    float sar = 1.0f;
    if (mainStream && mainStream->sample_aspect_ratio.num != 0)
        sar = static_cast<float>(av_q2d(mainStream->sample_aspect_ratio));
    else if (videoCodec->sample_aspect_ratio.num != 0)
        sar = static_cast<float>(av_q2d(videoCodec->sample_aspect_ratio));
    if (!(sar > 0.0f))
        sar = 1.0f;
    return static_cast<float>(videoCodec->width) / static_cast<float>(videoCodec->height) * sar;
}

void Media::video_refresh_timer()
{
    if (!mainStream) {
        refreshTimer->start(100);
        return;
    }
    if (pictureSeekPending) {
        refreshTimer->start(10);
        return;
    }
    int queued = 0;
    {
        QMutexLocker locker(&pictureMutex);
        for (; picturesToDrop > 0 && pictureCount > 0; --picturesToDrop, --pictureCount)
            pictureReadIndex = (pictureReadIndex + 1) % 4;
        picturesToDrop = 0;
        pictureCondition.wakeAll();
        queued = pictureCount;
    }
    if (queued < 1) {
        refreshTimer->start(10);
        return;
    }

    const VideoPicture& shown = pictures[static_cast<size_t>(pictureReadIndex)];
    videoCurrentPts = shown.pts;
    videoCurrentPtsTime = av_gettime();

    double delay = videoCurrentPts - frameLastPts;
    if (shown.afterSeek) {
        // A seek forward by less than a second is no frame duration: the
        // target is shown now and the schedule starts again from it.
        delay = frameLastDelay;
        frameTimer = nowSeconds();
    } else if (delay > 0.0 && delay < 1.0) {
        frameLastDelay = delay;
    } else {
        delay = frameLastDelay; // a first picture, a loop back or a speed change
    }
    frameLastPts = videoCurrentPts.load();
    frameTimer = frameTimer + delay;

    const double wait = std::max(0.01, frameTimer - nowSeconds());

    emit frameReady(pictureReadIndex);

    if (!pausedFlag)
        refreshTimer->start(static_cast<int>(wait * 1000.0 + 0.5));

    pictureReadIndex = (pictureReadIndex + 1) % 4;
    QMutexLocker locker(&pictureMutex);
    --pictureCount;
    pictureCondition.wakeAll();
}

void Media::thread_terminated()
{
    // finished() is queued: it may arrive from a run that has since been
    // stopped and started again, while the new parsing thread runs.
    if (stopped || parsingThread->isRunning())
        return;
    // The engine's log is for the program's log, not for the learner.
    const int code = readError.load();
    qCWarning(lcMedia).noquote() << "reading" << fileName << "failed:" << mediaerrors::libraryReason(code) << '\n'
                                 << logText();
    emit error(mediaerrors::cannotRead(fileName, code != 0 ? mediaerrors::libraryReason(code) : QString()));
    stop();
}
