#include "videodecodethread.h"

#include "media.h"

VideoDecodeThread::VideoDecodeThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}

double VideoDecodeThread::synchronizeVideo(AVFrame* frame, double pts)
{
    Media& m = *media;
    // A picture stamped 0 is the first of the file, not one without a
    // stamp: after a seek back to the start the prediction is stale.
    const bool stamped = frame->best_effort_timestamp != AV_NOPTS_VALUE || frame->pkt_dts != AV_NOPTS_VALUE;
    if (pts != 0.0 || stamped)
        predictedPts = pts;
    else
        pts = predictedPts;
    // One frame duration: the stream's frame rate where the container
    // knows it, else the codec's time base.
    const AVRational rate = m.mainStream->avg_frame_rate;
    double delay = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : av_q2d(m.videoCodec->time_base);
    delay /= m.playSpeed;
    delay += frame->repeat_pict * delay * 0.5;
    predictedPts += delay;
    return pts;
}

void VideoDecodeThread::queuePicture(AVFrame* frame, double pts, double streamSeconds)
{
    Media& m = *media;
    // A seek posted meanwhile makes this picture stale: no need to wait
    // for a free slot.
    VideoPicture* free = m.pictureQueue.reserve([&m] { return m.stopped.load(); }, [this] { return isStale(); });
    if (!free)
        return;
    VideoPicture& slot = *free;
    // The decoder may give another size or format than the stream header
    // promised: the conversion follows the frame.
    SwsContext* scaler = sws_getCachedContext(m.scaler.release(), frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), slot.width,
                                              slot.height, static_cast<AVPixelFormat>(slot.pixelFormat),
                                              m.scaleFlags, nullptr, nullptr, nullptr);
    m.scaler.reset(scaler);
    if (!scaler)
        return;
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, slot.frame()->data,
              slot.frame()->linesize);
    slot.pts = pts;
    slot.streamSeconds = streamSeconds;
    slot.generation = generation;
    slot.afterSeek = seekPending;
    seekPending = false;
    m.pictureQueue.push();
}

bool VideoDecodeThread::endOfSegment(int64_t t)
{
    Media& m = *media;
    if (t < m.markOutUnits() - 1)
        return false;
    // With sound, the sound ends the round and the pictures wait for it:
    // nothing past the mark out is shown meanwhile.
    if (m.audioStreamIndex >= 0)
        holding = true;
    else
        m.loopBack();
    return true;
}

void VideoDecodeThread::decodeFrames(AVFrame* frame)
{
    Media& m = *media;
    const double perUnit = av_q2d(m.mainStream->time_base);
    while (avcodec_receive_frame(m.videoCodec.get(), frame) >= 0) {
        if (isStale()) {
            av_frame_unref(frame);
            continue;
        }
        int64_t t = frame->best_effort_timestamp;
        if (t == AV_NOPTS_VALUE)
            t = frame->pkt_dts;
        if (t == AV_NOPTS_VALUE)
            t = 0;
        const double speed = m.playSpeed;
        double seconds = static_cast<double>(t) * perUnit / speed;
        seconds = synchronizeVideo(frame, seconds);
        if (seconds >= static_cast<double>(m.seeks.target()) * perUnit / m.playSpeed)
            queuePicture(frame, seconds, seconds * speed);
        av_frame_unref(frame);
        if (t != 0 && endOfSegment(t))
            return;
    }
}

bool VideoDecodeThread::isStale() const
{
    // Between a seek and its flush packet every frame is from before the jump.
    return media->seeks.isPending() || media->videoQueue.flushCount() != flushesTaken;
}

void VideoDecodeThread::run()
{
    Media& m = *media;
    flushesTaken = m.videoQueue.flushCount();
    seekPending = false;
    holding = false;
    generation = m.seeks.generation();
    predictedPts = 0.0;
    av::FramePtr frame(av_frame_alloc());
    av::PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        qBadAlloc();
    m.appendLog(tr("VideoDecodeThread:: run.\n"));

    for (;;) {
        if (m.pausedFlag && !m.stopped) {
            msleep(100);
            continue;
        }
        if (!m.videoQueue.get(packet.get(), !m.stopped)) {
            m.appendLog(tr("VideoDecodeThread:: No more packets.\n"));
            break;
        }
        if (PacketQueue::isFlushPacket(packet.get())) {
            m.appendLog(tr("VideoDecodeThread:: Flushing the buffers.\n"));
            holding = false;
            avcodec_flush_buffers(m.videoCodec.get());
            seekPending = !m.seeks.keepsPictures();
            if (seekPending)
                m.pictureQueue.seekArrived();
            flushesTaken = m.videoQueue.flushCount();
            generation = m.seeks.generation();
            av_packet_unref(packet.get());
            continue;
        }
        if (holding) { // at the mark out, until the sound starts the next round
            av_packet_unref(packet.get());
            continue;
        }
        if (!packet->data) { // end of file: behave as at the mark out
            if (!isStale()) {
                // The decoder still holds the last pictures (reordering,
                // threads): show them before going back.
                avcodec_send_packet(m.videoCodec.get(), nullptr);
                decodeFrames(frame.get());
                avcodec_flush_buffers(m.videoCodec.get());
                if (!isStale())
                    endOfSegment(packet->dts);
            }
            av_packet_unref(packet.get());
            continue;
        }
        // Every frame is taken out after each packet, so the decoder never
        // refuses input; a broken packet simply gives no picture.
        avcodec_send_packet(m.videoCodec.get(), packet.get());
        decodeFrames(frame.get());
        av_packet_unref(packet.get());
    }
    m.appendLog(tr("DecodingThread:: ended.\n"));
}
