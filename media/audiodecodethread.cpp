#include "audiodecodethread.h"

#include "iaudio.h"
#include "media.h"

#include <QElapsedTimer>

#include <algorithm>

AudioDecodeThread::AudioDecodeThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}

AudioDecodeThread::~AudioDecodeThread()
{
    av_channel_layout_uninit(&converterInLayout);
}

bool AudioDecodeThread::convert(const AVFrame* frame, const QAudioFormat& out)
{
    if (!converter || converterInFormat != frame->format || converterInRate != frame->sample_rate
        || av_channel_layout_compare(&converterInLayout, &frame->ch_layout) != 0 || converterOut != out) {
        converter.reset();
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, out.channelCount());
        SwrContext* context = nullptr;
        const int made = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_S16, out.sampleRate(),
                                             const_cast<AVChannelLayout*>(&frame->ch_layout),
                                             static_cast<AVSampleFormat>(frame->format),
                                             frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        converter.reset(context);
        if (made < 0 || swr_init(converter.get()) < 0) {
            converter.reset();
            return false;
        }
        av_channel_layout_uninit(&converterInLayout);
        av_channel_layout_copy(&converterInLayout, &frame->ch_layout);
        converterInFormat = frame->format;
        converterInRate = frame->sample_rate;
        converterOut = out;
    }

    const int capacity = swr_get_out_samples(converter.get(), frame->nb_samples);
    if (capacity <= 0)
        return false;
    const int frameBytes = out.channelCount() * 2;
    sampleBuffer.resize(static_cast<size_t>(capacity) * static_cast<size_t>(frameBytes));
    uint8_t* planes[] = {sampleBuffer.data()};
    const int samples = swr_convert(converter.get(), planes, capacity,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (samples < 0)
        return false;
    sampleBytes = samples * frameBytes;
    return true;
}

void AudioDecodeThread::writeSamples(const QAudioFormat& out, int offset, int remaining)
{
    Media& m = *media;
    const int bytesPerSecond = out.sampleRate() * out.channelCount() * 2;
    QElapsedTimer stalled;
    stalled.start();
    while (remaining > 0 && !m.stopped && !isStale()) {
        const int written = m.audio->write(reinterpret_cast<char*>(sampleBuffer.data()) + offset, remaining);
        if (written > 0) {
            remaining -= written;
            offset += written;
            stalled.restart();
            continue;
        }
        // Nothing taken: with no output (no sound server) or a device that
        // has stopped taking samples for a while, the samples are let go
        // after the time they would have taken to play, so that playback
        // keeps its pace in silence.
        if (!m.audio->isOpen() || stalled.elapsed() > 500) {
            msleep(static_cast<unsigned long>(1000LL * remaining / std::max(1, bytesPerSecond)));
            return;
        }
        msleep(1);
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
    return media->seekRequest || media->audioQueue.flushCount() != flushesTaken;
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
            int last = sampleBytes / frameBytes;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                const double start = static_cast<double>(frame->best_effort_timestamp) * perUnit;
                const auto frameAt = [&](int64_t position) {
                    return static_cast<int>((static_cast<double>(position) * perUnit - start) * out.sampleRate());
                };
                first = std::clamp(frameAt(inAudioUnits(m.seekTarget)), 0, last);
                last = std::clamp(frameAt(inAudioUnits(m.markOut())), first, last);
            }
            writeSamples(out, first * frameBytes, (last - first) * frameBytes);
        }
        av_frame_unref(frame);
    }
}

void AudioDecodeThread::run()
{
    Media& m = *media;
    av::FramePtr frame(av_frame_alloc());
    av::PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        qBadAlloc();
    m.appendLog(tr("AudioThread:: run.\n"));
    const double perUnit = av_q2d(m.audioStream->time_base);
    flushesTaken = m.audioQueue.flushCount();

    for (;;) {
        if (m.pausedFlag && !m.stopped) {
            msleep(100);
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
            if (end <= inAudioUnits(m.seekTarget)) {
                av_packet_unref(packet.get());
                continue;
            }
            m.audioClock = static_cast<double>(dts) * perUnit / m.playSpeed;
            if (!m.videoCodec && dts >= m.markOut() - 1)
                m.loopBack();
        }
        if (packet->data)
            decodePacket(packet.get(), frame.get());
        av_packet_unref(packet.get());
    }
    m.appendLog(tr("AudioThread:: ended.\n"));
}
