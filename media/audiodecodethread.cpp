#include "audiodecodethread.h"

#include "iaudio.h"
#include "media.h"
#include "realtimepriority.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QScopeGuard>

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>

namespace {

// A minute of 48 kHz stereo is 11 MB; longer segments are not kept.
constexpr size_t keptRoundLimit = 64u * 1024u * 1024u;
// What the replay hands the device at a time: about 20 ms.
constexpr int replayPieceMs = 20;

} // namespace

AudioDecodeThread::AudioDecodeThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}

AudioDecodeThread::~AudioDecodeThread() = default;

bool AudioDecodeThread::convert(const AVFrame* frame, const QAudioFormat& out)
{
    converter.setOutput(out.channelCount(), AV_SAMPLE_FMT_S16, out.sampleRate());
    return converter.convert(frame);
}

void AudioDecodeThread::playSamples(const QAudioFormat& out, int offset, int length, double inputEnd)
{
    stretcher.configure(out.sampleRate(), out.channelCount(), media->playSpeed.load());
    if (stretcher.isBypassed()) {
        notePiece(out, length, inputEnd);
        writeSamples(out, reinterpret_cast<char*>(converter.data()) + offset, length);
        return;
    }
    stretched.clear();
    stretcher.process(reinterpret_cast<const int16_t*>(converter.data() + offset), length / out.bytesPerFrame(),
                      stretched);
    const int bytes = static_cast<int>(stretched.size() * sizeof(int16_t));
    notePiece(out, bytes, inputEnd);
    writeSamples(out, reinterpret_cast<char*>(stretched.data()), bytes);
}

void AudioDecodeThread::notePiece(const QAudioFormat& out, int bytes, double inputEnd)
{
    const int frames = bytes / std::max(1, out.bytesPerFrame());
    if (frames <= 0)
        return;
    // A stretched frame stands for `speed` frames of the media.
    const double speed = stretcher.isBypassed() ? 1.0 : stretcher.speed();
    const double to = inputEnd - stretcher.pendingInputSeconds();
    const double from = to - frames * speed / out.sampleRate();
    timeline.add(media->audio->framesWritten(), frames, from, to, generation);
}

void AudioDecodeThread::publishHeard(bool force)
{
    if (!force && sincePublished.isValid() && sincePublished.nsecsElapsed() < 2000000)
        return;
    sincePublished.start();
    Media& m = *media;
    const int64_t framesPlayed = m.audio->framesPlayed();
    const PlayedTimeline::Point played = timeline.at(framesPlayed);
    const PlayedTimeline::Point end = timeline.end();
    // A device that holds sound but has played none of it for a second is
    // no clock: the pictures keep the wall clock until it plays again. (A
    // device suspended by a pause is the clock still: it stands still.)
    if (framesPlayed != lastFramesPlayed || framesPlayed >= m.audio->framesWritten() || suspended) {
        lastFramesPlayed = framesPlayed;
        sincePlayed.start();
    }
    const bool deviceOpen = m.audio->isOpen();
    SoundClock::Reading heard;
    heard.valid = played.valid && deviceOpen && sincePlayed.elapsed() < 1000;
    heard.seconds = played.seconds;
    heard.generation = played.generation;
    heard.at = av_gettime();
    // Between readings the clock runs on, but not past what the device
    // was given of the same round.
    heard.writtenEnd = end.generation == played.generation ? end.seconds : played.seconds + 1.0;
    heard.speed = m.playSpeed;
    heard.silent = !deviceOpen;
    m.soundClock.publish(heard);
}

void AudioDecodeThread::followPause()
{
    Media& m = *media;
    const bool paused = m.pausedFlag && !m.stopped && !m.pausedAtSegmentEnd;
    if (paused == suspended)
        return;
    suspended = paused;
    if (paused)
        m.audio->suspend();
    else
        m.audio->resume();
}

void AudioDecodeThread::followLearnerSeek()
{
    const int seekGeneration = media->seeks.learnerGeneration();
    if (seekGeneration == seekGenerationHeard)
        return;
    seekGenerationHeard = seekGeneration;
    media->audio->flush();
    timeline.cutAt(media->audio->framesWritten());
    publishHeard(true);
}

void AudioDecodeThread::writeSamples(const QAudioFormat& out, char* data, int remaining)
{
    // `data` is this thread's own buffer: the output scales the volume in
    // it, in place (the kept round was copied before).
    Media& m = *media;
    const int bytesPerSecond = out.sampleRate() * out.channelCount() * 2;
    int offset = 0;
    QElapsedTimer stalled;
    stalled.start();
    while (remaining > 0 && !m.stopped && !isStale()) {
        followLearnerSeek();
        followPause();
        if (suspended) {
            // Paused in the middle: the rest waits with the device.
            publishHeard();
            nap(10);
            stalled.restart();
            continue;
        }
        const int written = m.audio->write(data + offset, remaining);
        publishHeard();
        if (written > 0) {
            remaining -= written;
            offset += written;
            stalled.restart();
            continue;
        }
        // Nothing taken: with no output (no sound server) or a device that
        // has stopped taking samples for a while, the samples are let go
        // after the time they would have taken to play, so that playback
        // keeps its pace in silence. (A second: a device may take a moment
        // to start.)
        if (!m.audio->isOpen() || stalled.elapsed() > 1000) {
            nap(static_cast<unsigned long>(1000LL * remaining / std::max(1, bytesPerSecond)));
            return;
        }
        nap(1);
    }
}

int64_t AudioDecodeThread::inAudioUnits(int64_t position) const
{
    // Seek targets and marks count in units of the main stream, which is
    // the video stream when there is one: its time base is not the sound's.
    const Media& m = *media;
    if (!m.mainStream || m.mainStream == m.audioStream)
        return position;
    return av_rescale_q(position, m.mainStream->time_base, m.audioStream->time_base);
}

bool AudioDecodeThread::isStale() const
{
    // Between a seek and its flush packet all sound is from before the jump.
    return media->seeks.isPending() || media->audioQueue.flushCount() != flushesTaken;
}

void AudioDecodeThread::decodePacket(AVPacket* packet, AVFrame* frame)
{
    Media& m = *media;
    AVCodecContext* codec = m.audioCodec.get();
    if (avcodec_send_packet(codec, packet) < 0)
        return; // a broken packet costs only its own sound
    const QAudioFormat out = m.audio->format();
    const double perUnit = av_q2d(m.audioStream->time_base);
    const int frameBytes = out.channelCount() * 2;
    while (avcodec_receive_frame(codec, frame) >= 0) {
        if (convert(frame, out)) {
            // Only the sound between the seek target and the mark out is
            // heard, to the sample: packets hold many samples each.
            int first = 0;
            int last = converter.bytes() / frameBytes;
            double start = inputClock;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                start = static_cast<double>(frame->best_effort_timestamp) * perUnit;
                const auto frameAt = [&](int64_t position) {
                    // Rounded: a stamp a hair short of a sample is that sample.
                    return static_cast<int>(std::lround((static_cast<double>(position) * perUnit - start) * out.sampleRate()));
                };
                first = std::clamp(frameAt(inAudioUnits(m.seeks.target())), 0, last);
                last = std::clamp(frameAt(inAudioUnits(m.markOutUnits())), first, last);
            }
            if (keepingRound) {
                // Before writing: the output applies the volume in place.
                const uint8_t* begin = converter.data() + first * frameBytes;
                round.insert(round.end(), begin, begin + (last - first) * frameBytes);
                if (round.size() > keptRoundLimit) {
                    keepingRound = false;
                    round.clear();
                    round.shrink_to_fit();
                }
            }
            inputClock = start + static_cast<double>(last) / out.sampleRate();
            playSamples(out, first * frameBytes, (last - first) * frameBytes, inputClock);
        }
        av_frame_unref(frame);
    }
}

bool AudioDecodeThread::roundStillFits() const
{
    // Looping still, between the same marks, to the same output.
    const Media& m = *media;
    return m.loop && m.markInUnits() == roundIn && m.markOutUnits() == roundOut && m.audio->format() == roundFormat;
}

bool AudioDecodeThread::replayStillValid() const
{
    const Media& m = *media;
    // A seek of the learner's (the replay's own keep the pictures) ends it too.
    return !m.stopped && roundStillFits() && !m.seeks.isLearnersPending();
}

void AudioDecodeThread::restartPictures()
{
    // The pictures start again at the mark in, without a word to the sound.
    Media& m = *media;
    if (m.videoCodec)
        m.requestSeek(m.markInUnits(), true);
    else
        m.seeks.newGeneration();
    // What comes next is the next round's.
    generation = m.seeks.generation();
}

void AudioDecodeThread::endOfRound()
{
    const bool kept = keepingRound && !round.empty() && roundStillFits();
    keepingRound = false;
    if (!kept) {
        replaying = false;
        media->loopBack();
        return;
    }
    replaying = true;
    replayOffset = 0;
    restartPictures();
}

void AudioDecodeThread::drainQueue(AVPacket* packet)
{
    // The reader goes on filling the queue (the pictures need it read); its
    // sound is not wanted while the kept round plays.
    Media& m = *media;
    while (m.audioQueue.get(packet, false)) {
        if (PacketQueue::isFlushPacket(packet)) {
            avcodec_flush_buffers(m.audioCodec.get());
            flushesTaken = m.audioQueue.flushCount();
        }
        av_packet_unref(packet);
    }
}

void AudioDecodeThread::replayPiece(const QAudioFormat& out)
{
    Media& m = *media;
    const int frameBytes = out.channelCount() * 2;
    const size_t piece = static_cast<size_t>(out.sampleRate() * replayPieceMs / 1000 * frameBytes);
    const size_t length = std::min(piece, round.size() - replayOffset);
    // At any speed: the stretcher is fed on from the end of the round to
    // its start again, without a break.
    stretched.clear();
    stretcher.configure(out.sampleRate(), out.channelCount(), m.playSpeed.load());
    stretcher.process(reinterpret_cast<const int16_t*>(round.data() + replayOffset),
                      static_cast<int>(length) / frameBytes, stretched);
    const size_t bytes = stretched.size() * sizeof(int16_t);
    const double bytesPerSecond = static_cast<double>(out.sampleRate()) * frameBytes;
    const double in = static_cast<double>(inAudioUnits(roundIn)) * av_q2d(m.audioStream->time_base);
    notePiece(out, static_cast<int>(bytes), in + static_cast<double>(replayOffset + length) / bytesPerSecond);
    // Written whole unless the replay ends meanwhile; the volume is applied
    // to this copy, never to the kept round.
    int remaining = static_cast<int>(bytes);
    int offset = 0;
    while (remaining > 0 && replayStillValid()) {
        followLearnerSeek();
        followPause();
        if (suspended) {
            publishHeard();
            nap(10);
            continue;
        }
        const int written = m.audio->write(reinterpret_cast<char*>(stretched.data()) + offset, remaining);
        publishHeard();
        if (written > 0) {
            remaining -= written;
            offset += written;
        } else if (!m.audio->isOpen()) {
            // Silent, at the pace of the sound it stands for.
            nap(static_cast<unsigned long>(1000.0 * bytes / bytesPerSecond));
            break;
        } else {
            nap(1);
        }
    }
    replayOffset += length;
    m.audioClock = (in + static_cast<double>(replayOffset) / bytesPerSecond) / m.playSpeed;
    if (replayOffset >= round.size()) {
        replayOffset = 0;
        restartPictures();
    }
}

void AudioDecodeThread::nap(unsigned long ms)
{
    const int64_t asleep = av_gettime();
    msleep(ms);
    worstLateUs = std::max(worstLateUs, av_gettime() - asleep - static_cast<int64_t>(ms) * 1000);
}

void AudioDecodeThread::run()
{
    Media& m = *media;
    av::FramePtr frame(av_frame_alloc());
    av::PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        qBadAlloc();
    m.appendLog(tr("AudioThread:: run.\n"));
    // Fed late, the device runs dry and the loop has a gap: other busy
    // programs must not keep this thread waiting.
    const realtimepriority::Outcome priority = realtimepriority::raiseCurrentThread();
    m.appendLog(QStringLiteral("AudioThread:: real-time priority %1: %2.\n")
                    .arg(priority.granted ? QStringLiteral("granted") : QStringLiteral("refused"), priority.how));
    const auto lowerPriority = qScopeGuard([] { realtimepriority::lower(); });
    const double perUnit = av_q2d(m.audioStream->time_base);
    flushesTaken = m.audioQueue.flushCount();
    keepingRound = false;
    replaying = false;
    round.clear();
    timeline.clear();
    generation = m.seeks.generation();
    inputClock = 0.0;
    suspended = false;
    worstLateUs = 0;
    seekGenerationHeard = m.seeks.learnerGeneration();
    m.audio->open(m.outputDevice, m.outputRate, 16, m.outputChannels);
    if (!m.audio->isOpen()) {
        m.appendLog(tr("AudioThread:: no sound device, playing silently.\n"));
        m.soundClock.setSilent();
    }

    for (;;) {
        followLearnerSeek();
        followPause();
        if (m.pausedFlag && !m.stopped) {
            publishHeard();
            nap(10);
            continue;
        }
        if (replaying) {
            if (m.stopped)
                break;
            if (!replayStillValid()) {
                // Back to the file: where the replay was, when that lies in
                // the segment still (a moved mark), else at the mark in.
                replaying = false;
                round.clear();
                if (!m.seeks.isPending()) {
                    const int bytesPerFrame = std::max(1, roundFormat.bytesPerFrame());
                    const int64_t at = roundIn + av_rescale_q(static_cast<int64_t>(replayOffset) / bytesPerFrame,
                                                              AVRational{1, std::max(1, roundFormat.sampleRate())},
                                                              m.positionStreamTimeBase());
                    m.requestSeek(m.markInUnits() <= at && at < m.markOutUnits() ? at : m.markInUnits(), false);
                    // The file goes on from where the replay was given to
                    // the device: what it holds still plays.
                    seekGenerationHeard = m.seeks.learnerGeneration();
                }
                continue;
            }
            drainQueue(packet.get());
            replayPiece(m.audio->format());
            continue;
        }
        if (!m.audioQueue.get(packet.get(), !m.stopped)) {
            m.appendLog(tr("AudioThread:: No more packets.\n"));
            break;
        }
        // The flush packet comes before the time-stamp rule below, which
        // would drop it: sound from before a seek must not leak past it.
        if (PacketQueue::isFlushPacket(packet.get())) {
            m.appendLog(tr("AudioThread:: Flushing the buffers.\n"));
            avcodec_flush_buffers(m.audioCodec.get());
            flushesTaken = m.audioQueue.flushCount();
            generation = m.seeks.generation();
            stretcher.reset(); // what it holds is from before the jump
            // A round that starts at the mark in is kept for the rounds after it.
            round.clear();
            keepingRound = m.loop && m.seeks.target() == m.markInUnits() && m.markInUnits() < m.markOutUnits();
            roundIn = m.markInUnits();
            roundOut = m.markOutUnits();
            roundFormat = m.audio->format();
            av_packet_unref(packet.get());
            continue;
        }
        if (isStale()) {
            av_packet_unref(packet.get());
            continue;
        }
        if (!packet->data) {
            // End of the file: the decoder still holds the last samples.
            decodePacket(nullptr, frame.get());
            avcodec_flush_buffers(m.audioCodec.get());
        }
        const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (dts != AV_NOPTS_VALUE) {
            // A packet that holds the seek target is decoded, and its sound
            // cut at the target to the sample: dropping it would cut away
            // the beginning of the segment.
            const int64_t end = packet->duration > 0 ? dts + packet->duration : dts + 1;
            if (end <= inAudioUnits(m.seeks.target())) {
                av_packet_unref(packet.get());
                continue;
            }
            m.audioClock = static_cast<double>(dts) * perUnit / m.playSpeed;
            if (dts >= inAudioUnits(m.markOutUnits()) - 1 || !packet->data) {
                // The sound ends the round, with or without pictures.
                av_packet_unref(packet.get());
                endOfRound();
                continue;
            }
        }
        if (packet->data)
            decodePacket(packet.get(), frame.get());
        av_packet_unref(packet.get());
    }
    m.audio->close();
    m.soundClock.publish(SoundClock::Reading());
    m.appendLog(QStringLiteral("AudioThread:: woke at worst %1 ms late.\n").arg(worstLateUs / 1000.0, 0, 'f', 1));
    m.appendLog(tr("AudioThread:: ended.\n"));
}
