#include "audiodecodethread.h"

#include "audiooutput.h"
#include "packetqueue.h"
#include "realtimepriority.h"
#include "seekrequest.h"
#include "segment.h"
#include "soundclock.h"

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

AudioDecodeThread::AudioDecodeThread(const Segment& playing, SeekRequest& requests, PacketQueue& audioPackets,
                                     SoundClock& heard, Log logLine, Events reports, QObject* parent)
    : QThread(parent)
    , segment(playing)
    , seeks(requests)
    , packets(audioPackets)
    , soundClock(heard)
    , log(std::move(logLine))
    , events(std::move(reports))
    , audio(AudioOutput::create())
{
}

AudioDecodeThread::~AudioDecodeThread()
{
    audio->close();
}

void AudioDecodeThread::setDecoder(av::CodecContextPtr codec, const AVStream* of, AVRational mainBase)
{
    decoder = std::move(codec);
    stream = decoder ? of : nullptr;
    mainTimeBase = mainBase;
}

void AudioDecodeThread::setTitle(const QString& title)
{
    audio->setTitle(title);
}

void AudioDecodeThread::setOutput(const QAudioDevice& device, int rate, int channels)
{
    outputDevice = device;
    outputRate = rate;
    outputChannels = channels;
}

void AudioDecodeThread::setVolume(double left, double right)
{
    audio->setVolume(left, right);
}

bool AudioDecodeThread::convert(const AVFrame* frame, const QAudioFormat& out)
{
    converter.setOutput(out.channelCount(), AV_SAMPLE_FMT_S16, out.sampleRate());
    return converter.convert(frame);
}

void AudioDecodeThread::playSamples(const QAudioFormat& out, int offset, int length, double inputEnd)
{
    stretcher.configure(out.sampleRate(), out.channelCount(), segment.speed.load());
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
    timeline.add(audio->framesWritten(), frames, from, to, generation);
}

void AudioDecodeThread::publishHeard(bool force)
{
    if (!force && sincePublished.isValid() && sincePublished.nsecsElapsed() < 2000000)
        return;
    sincePublished.start();
    const int64_t framesPlayed = audio->framesPlayed();
    const PlayedTimeline::Point played = timeline.at(framesPlayed);
    const PlayedTimeline::Point end = timeline.end();
    // A device that holds sound but has played none of it for a second is
    // no clock: the pictures keep the wall clock until it plays again. (A
    // device suspended by a pause is the clock still: it stands still.)
    if (framesPlayed != lastFramesPlayed || framesPlayed >= audio->framesWritten() || suspended) {
        lastFramesPlayed = framesPlayed;
        sincePlayed.start();
    }
    const bool deviceOpen = audio->isOpen();
    SoundClock::Reading heard;
    heard.valid = played.valid && deviceOpen && sincePlayed.elapsed() < 1000;
    heard.seconds = played.seconds;
    heard.generation = played.generation;
    heard.at = av_gettime();
    // Between readings the clock runs on, but not past what the device
    // was given of the same round.
    heard.writtenEnd = end.generation == played.generation ? end.seconds : played.seconds + 1.0;
    heard.speed = segment.speed;
    heard.silent = !deviceOpen;
    soundClock.publish(heard);
}

void AudioDecodeThread::followPause()
{
    const bool paused = segment.paused && !segment.stopped && !segment.pausedAtEnd;
    if (paused == suspended)
        return;
    suspended = paused;
    if (paused)
        audio->suspend();
    else
        audio->resume();
}

void AudioDecodeThread::followLearnerSeek()
{
    const int seekGeneration = seeks.learnerGeneration();
    if (seekGeneration == seekGenerationHeard)
        return;
    seekGenerationHeard = seekGeneration;
    audio->flush();
    timeline.cutAt(audio->framesWritten());
    publishHeard(true);
}

void AudioDecodeThread::writeSamples(const QAudioFormat& out, char* data, int remaining)
{
    // `data` is this thread's own buffer: the output scales the volume in
    // it, in place (the kept round was copied before).
    const int bytesPerSecond = out.sampleRate() * out.channelCount() * 2;
    int offset = 0;
    QElapsedTimer stalled;
    stalled.start();
    while (remaining > 0 && !segment.stopped && !isStale()) {
        followLearnerSeek();
        followPause();
        if (suspended) {
            // Paused in the middle: the rest waits with the device.
            publishHeard();
            nap(10);
            stalled.restart();
            continue;
        }
        const int written = audio->write(data + offset, remaining);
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
        if (!audio->isOpen() || stalled.elapsed() > 1000) {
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
    if (av_cmp_q(mainTimeBase, stream->time_base) == 0)
        return position;
    return av_rescale_q(position, mainTimeBase, stream->time_base);
}

bool AudioDecodeThread::isStale() const
{
    // Between a seek and its flush packet all sound is from before the jump.
    return seeks.isPending() || packets.flushCount() != flushesTaken;
}

void AudioDecodeThread::decodePacket(AVPacket* packet, AVFrame* frame)
{
    AVCodecContext* codec = decoder.get();
    if (avcodec_send_packet(codec, packet) < 0)
        return; // a broken packet costs only its own sound
    const QAudioFormat out = audio->format();
    const double perUnit = av_q2d(stream->time_base);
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
                first = std::clamp(frameAt(inAudioUnits(seeks.target())), 0, last);
                last = std::clamp(frameAt(inAudioUnits(segment.out)), first, last);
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
    return segment.loop && segment.in == roundIn && segment.out == roundOut && audio->format() == roundFormat;
}

bool AudioDecodeThread::replayStillValid() const
{
    // A seek of the learner's (the replay's own keep the pictures) ends it too.
    return !segment.stopped && roundStillFits() && !seeks.isLearnersPending();
}

void AudioDecodeThread::endOfRound()
{
    const bool kept = keepingRound && !round.empty() && roundStillFits();
    keepingRound = false;
    startNextRound(kept);
}

void AudioDecodeThread::startNextRound(bool canReplay)
{
    replaying = events.roundEnded(canReplay, seekGenerationHeard);
    replayOffset = 0;
    // What comes next is the next round's.
    if (replaying)
        generation = seeks.generation();
}

void AudioDecodeThread::drainQueue(AVPacket* packet)
{
    // The reader goes on filling the queue (the pictures need it read); its
    // sound is not wanted while the kept round plays.
    while (packets.get(packet, false)) {
        if (PacketQueue::isFlushPacket(packet)) {
            avcodec_flush_buffers(decoder.get());
            flushesTaken = packets.flushCount();
        }
        av_packet_unref(packet);
    }
}

void AudioDecodeThread::replayPiece(const QAudioFormat& out)
{
    const int frameBytes = out.channelCount() * 2;
    const size_t piece = static_cast<size_t>(out.sampleRate() * replayPieceMs / 1000 * frameBytes);
    const size_t length = std::min(piece, round.size() - replayOffset);
    // At any speed: the stretcher is fed on from the end of the round to
    // its start again, without a break.
    stretched.clear();
    stretcher.configure(out.sampleRate(), out.channelCount(), segment.speed.load());
    stretcher.process(reinterpret_cast<const int16_t*>(round.data() + replayOffset),
                      static_cast<int>(length) / frameBytes, stretched);
    const size_t bytes = stretched.size() * sizeof(int16_t);
    const double bytesPerSecond = static_cast<double>(out.sampleRate()) * frameBytes;
    const double in = static_cast<double>(inAudioUnits(roundIn)) * av_q2d(stream->time_base);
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
        const int written = audio->write(reinterpret_cast<char*>(stretched.data()) + offset, remaining);
        publishHeard();
        if (written > 0) {
            remaining -= written;
            offset += written;
        } else if (!audio->isOpen()) {
            // Silent, at the pace of the sound it stands for.
            nap(static_cast<unsigned long>(1000.0 * bytes / bytesPerSecond));
            break;
        } else {
            nap(1);
        }
    }
    replayOffset += length;
    decodedClock = in + static_cast<double>(replayOffset) / bytesPerSecond;
    if (replayOffset >= round.size())
        startNextRound(roundStillFits());
}

void AudioDecodeThread::nap(unsigned long ms)
{
    const int64_t asleep = av_gettime();
    msleep(ms);
    worstLateUs = std::max(worstLateUs, av_gettime() - asleep - static_cast<int64_t>(ms) * 1000);
}

void AudioDecodeThread::run()
{
    av::FramePtr frame(av_frame_alloc());
    av::PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        qBadAlloc();
    log(tr("AudioThread:: run.\n"));
    // Fed late, the device runs dry and the loop has a gap: other busy
    // programs must not keep this thread waiting.
    const realtimepriority::Outcome priority = realtimepriority::raiseCurrentThread();
    log(QStringLiteral("AudioThread:: real-time priority %1: %2.\n")
                    .arg(priority.granted ? QStringLiteral("granted") : QStringLiteral("refused"), priority.how));
    const auto lowerPriority = qScopeGuard([] { realtimepriority::lower(); });
    const double perUnit = av_q2d(stream->time_base);
    flushesTaken = packets.flushCount();
    keepingRound = false;
    replaying = false;
    round.clear();
    timeline.clear();
    generation = seeks.generation();
    inputClock = 0.0;
    suspended = false;
    worstLateUs = 0;
    seekGenerationHeard = seeks.learnerGeneration();
    audio->open(outputDevice, outputRate, 16, outputChannels);
    if (!audio->isOpen()) {
        log(tr("AudioThread:: no sound device, playing silently.\n"));
        soundClock.setSilent();
    } else if (priority.granted) {
        // What this thread writes goes on to the sound server from the
        // sound library's thread: as busy a machine would hold it up there.
        const realtimepriority::Outcome carried = realtimepriority::raiseOutputThreads();
        log(QStringLiteral("AudioThread:: the output's real-time priority %1: %2.\n")
                .arg(carried.granted ? QStringLiteral("granted") : QStringLiteral("refused"), carried.how));
    }

    for (;;) {
        followLearnerSeek();
        followPause();
        if (segment.paused && !segment.stopped) {
            publishHeard();
            nap(10);
            continue;
        }
        if (replaying) {
            if (segment.stopped)
                break;
            if (!replayStillValid()) {
                // Back to the file: where the replay was, when that lies in
                // the segment still (a moved mark), else at the mark in.
                replaying = false;
                round.clear();
                if (!seeks.isPending()) {
                    const int bytesPerFrame = std::max(1, roundFormat.bytesPerFrame());
                    const int64_t at = roundIn + av_rescale_q(static_cast<int64_t>(replayOffset) / bytesPerFrame,
                                                              AVRational{1, std::max(1, roundFormat.sampleRate())},
                                                              mainTimeBase);
                    events.replayLeft(at);
                    // The file goes on from where the replay was given to
                    // the device: what it holds still plays.
                    seekGenerationHeard = seeks.learnerGeneration();
                }
                continue;
            }
            drainQueue(packet.get());
            replayPiece(audio->format());
            continue;
        }
        if (!packets.get(packet.get(), !segment.stopped)) {
            log(tr("AudioThread:: No more packets.\n"));
            break;
        }
        // The flush packet comes before the time-stamp rule below, which
        // would drop it: sound from before a seek must not leak past it.
        if (PacketQueue::isFlushPacket(packet.get())) {
            log(tr("AudioThread:: Flushing the buffers.\n"));
            avcodec_flush_buffers(decoder.get());
            flushesTaken = packets.flushCount();
            generation = seeks.generation();
            stretcher.reset(); // what it holds is from before the jump
            // A round that starts at the mark in is kept for the rounds after it.
            round.clear();
            keepingRound = segment.loop && seeks.target() == segment.in && segment.in < segment.out;
            roundIn = segment.in;
            roundOut = segment.out;
            roundFormat = audio->format();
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
            avcodec_flush_buffers(decoder.get());
        }
        const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (dts != AV_NOPTS_VALUE) {
            // A packet that holds the seek target is decoded, and its sound
            // cut at the target to the sample: dropping it would cut away
            // the beginning of the segment.
            const int64_t end = packet->duration > 0 ? dts + packet->duration : dts + 1;
            if (end <= inAudioUnits(seeks.target())) {
                av_packet_unref(packet.get());
                continue;
            }
            decodedClock = static_cast<double>(dts) * perUnit;
            if (dts >= inAudioUnits(segment.out) - 1 || !packet->data) {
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
    audio->close();
    soundClock.publish(SoundClock::Reading());
    log(QStringLiteral("AudioThread:: woke at worst %1 ms late.\n").arg(worstLateUs / 1000.0, 0, 'f', 1));
    log(tr("AudioThread:: ended.\n"));
}
