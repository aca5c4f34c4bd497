// Playback control of Media: start, stop, pause, seeks, marks, speed, the
// position clocks and the refresh timer that shows the pictures.

#include "media.h"

#include "audiodecodethread.h"
#include "audiooutput.h"
#include "mediaerrors.h"
#include "medialog.h"
#include "demuxer.h"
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

AVRational Media::positionStreamTimeBase() const
{
    const AVStream* stream = positionStream();
    return stream ? stream->time_base : AVRational{1, 1};
}

int64_t Media::unitsFromMicroseconds(int64_t microseconds) const
{
    return av_rescale_q(microseconds, AVRational{1, 1000000}, positionStreamTimeBase());
}

int64_t Media::microsecondsFromStreamUnits(int64_t units) const
{
    return av_rescale_q(units, positionStreamTimeBase(), AVRational{1, 1000000});
}

void Media::storeMarks(int64_t in, int64_t out)
{
    markInMicroseconds = in;
    markOutMicroseconds = out;
    segment.in = unitsFromMicroseconds(in);
    segment.out = unitsFromMicroseconds(out);
}

void Media::start()
{
    assertWindowThread();
    if (!segment.stopped || !isOpen())
        return;
    // Speech needs no more than stereo at 48 kHz: more channels or a higher
    // rate are mixed down (a stretched 192 kHz 8-channel sound would cost
    // sixteen times the work for nothing a learner hears).
    // The audio thread opens the device itself: it is the sink's one owner.
    if (audioStreamIndex >= 0) {
        const AVCodecContext* codec = audioThread->codec();
        audioThread->setOutput(QMediaDevices::defaultAudioOutput(), std::min(codec->sample_rate, 48000),
                               std::min(codec->ch_layout.nb_channels, 2));
    }
    soundClock.reset();
    waitingForSoundSince = 0;

    segment.stopped = false;
    if (segment.abortReads.exchange(false) && formatContext()->pb) {
        // The last stop may have broken off a read: the reader's error is
        // ours, not the file's, and the seek below finds the place again.
        formatContext()->pb->error = 0;
        formatContext()->pb->eof_reached = 0;
        if (stopPosition <= 0)
            stopPosition = std::max<int64_t>(1, startUnits());
    }
    resetClocks();

    if (stopPosition > 0) {
        seeks.searchBackward();
        seekUnits(stopPosition);
    } else if (markInUnits() > startUnits()) {
        seeks.searchBackward();
        seekUnits(markInUnits());
    }

    if (!segment.paused) {
        segment.paused = true;
        pause(false);
    }

    demuxer->start(QThread::InheritPriority);
    if (hasPictures())
        videoThread->start(QThread::InheritPriority);
    if (audioStreamIndex >= 0)
        audioThread->start(QThread::InheritPriority);
    emit running(true);
}

void Media::stop()
{
    assertWindowThread();
    if (segment.stopped || !isOpen())
        return;
    segment.stopped = true;
    segment.abortReads = true;
    demuxer->wait();
    demuxer->flushQueues();
    pictureQueue.wakeAll();
    videoThread->wait();
    audioThread->wait();
    // A seek of the learner's not yet carried out is where play goes on.
    const bool seeking = seeks.isLearnersPending();
    stopPosition = 0; // read from the engine's clocks, not from the last stop
    stopPosition = seeking ? seeks.target() : positionUnits();
    seeks.clear(); // what no reader took: start() seeks anew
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
    if (segment.stopped || p == segment.paused)
        return;
    const double resumedAt = p ? 0.0 : clock();
    // The learner's pause holds the position where it was asked for: the
    // device still plays the few milliseconds it takes to stop.
    if (p && !segment.pausedAtEnd)
        soundClock.hold(av_gettime());
    else
        soundClock.release();
    segment.paused = p;
    if (!p) {
        segment.pausedAtEnd = false;
        pictureSchedule.resume(resumedAt, av_gettime());
        // pause(true) may come from a decoding thread; the timer belongs to the GUI thread.
        refreshTimer->start(10);
    }
    emit paused(p);
}

void Media::setLoop(bool on)
{
    assertWindowThread();
    segment.loop = on;
}

void Media::setSpeed(double speed)
{
    assertWindowThread();
    segment.speed = std::isfinite(speed) ? std::clamp(speed, TimeStretcher::slowest, TimeStretcher::fastest) : 1.0;
    appendLog(tr("Playing speed set to %2.\n").arg(segment.speed.load(), 0, 'g'));
}

void Media::seek(int64_t position)
{
    seekUnits(unitsFromMicroseconds(position));
}

void Media::seekUnits(int64_t position)
{
    requestSeek(position, false);
    // The refresh timer may be set for a frame duration or more: look for
    // the target picture sooner. Only the GUI thread may touch it.
    if (pictureQueue.isSeekPending() && refreshTimer->isActive() && refreshTimer->remainingTime() > 10
        && QThread::currentThread() == thread())
        refreshTimer->start(10);
}

void Media::loopBack(int learnerSeen)
{
    if (segment.stopped)
        return;
    // The pictures queued before the mark out belong to the segment: they
    // are still shown. After any other seek they are stale and dropped.
    // The pause at the end is taken with the jump back, under the seeks'
    // lock: a step of the learner's (a seek, then play) comes wholly before
    // it, and then this end is stale and nothing, or wholly after, and then
    // its play undoes the pause. (Paused after the step's play, a step
    // would wait for the drill's pause to write.)
    const bool ending = !segment.loop;
    bool pausedNow = false;
    const int64_t back = std::max(startUnits(), std::min(endUnits(), markInUnits()));
    if (!seeks.endRound(learnerSeen, back, [this, ending, &pausedNow] {
            if (!ending)
                return;
            segment.pausedAtEnd = true; // the end of the segment still sounds to its last sample
            if (!segment.paused) {
                segment.paused = true;
                soundClock.release();
                pausedNow = true;
            }
        }))
        return;
    if (pausedNow)
        emit paused(true);
    if (ending)
        emit segmentEnded();
}

bool Media::roundEnded(bool canReplay, int learnerSeen)
{
    // From the sound's thread. A kept round plays again while looping
    // between the same marks; the pictures start their next round at the
    // mark in (without pictures, the timeline still starts a new round).
    if (canReplay && segment.loop) {
        if (hasPictures())
            requestSeek(markInUnits(), true);
        else
            seeks.newGeneration();
        return true;
    }
    loopBack(learnerSeen);
    return false;
}

void Media::replayLeft(int64_t at)
{
    // The file goes on from where the replay was given to the device, when
    // that lies in the segment still (a moved mark), else at the mark in.
    requestSeek(markInUnits() <= at && at < markOutUnits() ? at : markInUnits(), false);
}

void Media::requestSeek(int64_t pos, bool keepPictures)
{
    if (!isOpen())
        return;
    if (segment.stopped) {
        // Nothing reads: the place is where the next start plays from
        // (never 0, which there means "where the reader is").
        if (!keepPictures)
            stopPosition = std::max<int64_t>({1, startUnits(), std::min(endUnits(), pos)});
        return;
    }
    seeks.ask(std::max(startUnits(), std::min(endUnits(), pos)), keepPictures, [this, keepPictures] {
        if (!keepPictures && hasPictures())
            pictureQueue.setSeekPending(true);
    });
}

void Media::seekSeconds(double delta)
{
    assertWindowThread();
    // Through the file's own time, whatever the speed: 30 s at 0.5x are
    // 30 s of the recording, as the window's times show.
    if (!isOpen() || seeks.isLearnersPending())
        return;
    seek(currentPosition() + static_cast<int64_t>(std::llround(delta * 1000000.0)));
}

void Media::setMarkInAt(int64_t position)
{
    assertWindowThread();
    if (!isOpen())
        return;
    storeMarks(std::max(startPosition(), std::min(markOut(), position)), markOut());
    emit markingChanged();
}

void Media::setMarkOutAt(int64_t position)
{
    assertWindowThread();
    if (!isOpen())
        return;
    storeMarks(markIn(), std::max(markIn(), std::min(endPosition(), position)));
    emit markingChanged();
}

void Media::setVolume(double left, double right)
{
    audioThread->setVolume(left, right);
}

bool Media::heardNow(double& seconds, int& generation) const
{
    return !segment.stopped && soundClock.heard(av_gettime(), segment.paused, seconds, generation);
}

double Media::clock() const
{
    double heardSeconds = 0.0;
    int generation = 0;
    if (heardNow(heardSeconds, generation))
        return heardSeconds / segment.speed;
    if (!hasPictures())
        return audioThread->decodedSeconds() / segment.speed;
    return pictureSchedule.position(av_gettime(), segment.paused);
}

int64_t Media::currentPosition() const
{
    return microsecondsFromStreamUnits(positionUnits());
}

int64_t Media::positionUnits() const
{
    const AVStream* stream = positionStream();
    if (!stream || stream->time_base.num == 0)
        return 0;
    // Stopped after playing, or moved while stopped: where play goes on.
    if (segment.stopped && stopPosition > 0)
        return stopPosition;
    double heardSeconds = 0.0;
    int generation = 0;
    if (heardNow(heardSeconds, generation)) {
        // Right after a seek the device still plays what came before it:
        // the position is already the target, so that a second step goes
        // on from the first.
        if (generation < seeks.learnerGeneration())
            return seeks.target();
        return static_cast<int64_t>(std::llround(heardSeconds / av_q2d(stream->time_base)));
    }
    // Nothing sounds (stopped, or not yet): the picture shown last, else the
    // sound decoded last, both in the file's seconds. (Through the playing
    // time they would be scaled by a speed changed since.)
    const double seconds = hasPictures() ? shownFileSeconds.load() : audioThread->decodedSeconds();
    return static_cast<int64_t>(seconds / av_q2d(stream->time_base));
}

QString Media::formatTime(int64_t microseconds)
{
    // Time in the file, at every speed: the learner's place in the lesson.
    const int64_t s = std::max<int64_t>(0, microseconds) / 1000000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

float Media::aspectRatio() const
{
    const AVCodecContext* pictures = videoThread->codec();
    if (!pictures || pictures->height == 0)
        return 1.0f;
    float sar = 1.0f;
    if (mainStream && mainStream->sample_aspect_ratio.num != 0)
        sar = static_cast<float>(av_q2d(mainStream->sample_aspect_ratio));
    else if (pictures->sample_aspect_ratio.num != 0)
        sar = static_cast<float>(av_q2d(pictures->sample_aspect_ratio));
    if (!(sar > 0.0f))
        sar = 1.0f;
    return static_cast<float>(pictures->width) / static_cast<float>(pictures->height) * sar;
}

void Media::video_refresh_timer()
{
    assertWindowThread();
    // The learner's pause holds the picture too: a timer set before it
    // shows nothing more (pause(false) starts it again). Paused at the end
    // of the segment, the picture already due is still shown.
    if (segment.paused && !segment.pausedAtEnd)
        return;
    if (!mainStream) {
        refreshTimer->start(100);
        return;
    }
    if (pictureQueue.isSeekPending()) {
        refreshTimer->start(10);
        return;
    }
    if (pictureQueue.dropStale() < 1) {
        refreshTimer->start(10);
        return;
    }
    if (showAgainstSound())
        return;

    const VideoPicture& shown = pictureQueue.front();
    double wait = pictureSchedule.show(shown.pts, shown.afterSeek, av_gettime());
    shownFileSeconds = shown.streamSeconds;
    double heardSeconds = 0.0;
    int heardGeneration = 0;
    if (heardNow(heardSeconds, heardGeneration) && shown.generation == heardGeneration) {
        // The next picture is due when the sound reaches it.
        double due = shown.streamSeconds + pictureSchedule.frameDuration() * segment.speed;
        const VideoPicture* next = pictureQueue.next();
        if (next && next->generation == shown.generation && next->streamSeconds > shown.streamSeconds)
            due = next->streamSeconds;
        wait = std::clamp((due - heardSeconds) / segment.speed, 0.001, 0.5);
        pictureSchedule.dueIn(wait, av_gettime()); // should the sound stop, the wall clock goes on from here
    }

    emit frameReady(pictureQueue.frontId());

    if (!segment.paused)
        refreshTimer->start(static_cast<int>(wait * 1000.0 + 0.5));

    pictureQueue.pop();
}

bool Media::showAgainstSound()
{
    double heardSeconds = 0.0;
    int heardGeneration = 0;
    if (!heardNow(heardSeconds, heardGeneration)) {
        // Until the sound is first heard the pictures wait for it, though
        // not for ever: the device may be slow to start, or silent.
        bool soundComing = false;
        {
            soundComing = audioStreamIndex >= 0 && soundClock.soundComing();
        }
        if (!soundComing)
            return false;
        const int64_t now = av_gettime();
        if (waitingForSoundSince == 0)
            waitingForSoundSince = now;
        if (now - waitingForSoundSince >= 500000)
            return false;
        refreshTimer->start(2);
        return true;
    }
    // Late pictures are let go: one whose successor is due already, and
    // one of a round whose sound has been played out. The last one queued
    // stays: there is nothing better to show.
    pictureQueue.dropLate([&](const VideoPicture& current, const VideoPicture& next) {
        if (current.afterSeek || next.afterSeek)
            return false;
        const bool roundOver = current.generation < heardGeneration;
        const bool overtaken = current.generation == heardGeneration && next.generation == heardGeneration
                               && next.streamSeconds <= heardSeconds;
        return roundOver || overtaken;
    });
    const VideoPicture& shown = pictureQueue.front();
    if (shown.afterSeek) {
        // The target of a seek is shown at once; the pictures after it wait
        // for their sound.
        waitingForSoundSince = 0;
        return false;
    }
    const int64_t now = av_gettime();
    if (shown.generation > heardGeneration) {
        // The sound of the round before still plays: this round's pictures
        // wait for theirs, though not for ever.
        if (waitingForSoundSince == 0)
            waitingForSoundSince = now;
        if (now - waitingForSoundSince < 500000) {
            refreshTimer->start(2);
            return true;
        }
        return false;
    }
    waitingForSoundSince = 0;
    const double early = (shown.streamSeconds - heardSeconds) / segment.speed;
    if (shown.generation == heardGeneration && early > 0.002) {
        // Early: shown when the sound gets there.
        refreshTimer->start(std::clamp(static_cast<int>(early * 1000.0), 1, 100));
        return true;
    }
    return false;
}

void Media::thread_terminated()
{
    assertWindowThread();
    // finished() is queued: it may arrive from a run that has since been
    // stopped and started again, while the new demuxer runs.
    if (segment.stopped || demuxer->isRunning())
        return;
    // The engine's log is for the program's log, not for the learner.
    const int code = demuxer->readError();
    qCWarning(lcMedia).noquote() << "reading" << fileName << "failed:" << mediaerrors::libraryReason(code) << '\n'
                                 << logText();
    emit error(mediaerrors::cannotRead(fileName, code != 0 ? mediaerrors::libraryReason(code) : QString()),
               mediaerrors::Kind::ReadFailed);
    stop();
}
