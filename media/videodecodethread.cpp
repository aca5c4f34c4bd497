#include "videodecodethread.h"

#include "packetqueue.h"
#include "picturequeue.h"
#include "seekrequest.h"
#include "segment.h"

VideoDecodeThread::VideoDecodeThread(const Segment& playing, SeekRequest& requests, PictureQueue& pictures,
                                     PacketQueue& videoPackets, Log logLine, std::function<void(int)> endOfRound,
                                     QObject* parent)
    : QThread(parent)
    , segment(playing)
    , seeks(requests)
    , pictureQueue(pictures)
    , packets(videoPackets)
    , log(std::move(logLine))
    , roundEnded(std::move(endOfRound))
{
}

VideoDecodeThread::~VideoDecodeThread() = default;

void VideoDecodeThread::setDecoder(av::CodecContextPtr codec, av::SwsContextPtr converter, const AVStream* of,
                                   int scaleFlags, bool soundEndsRounds)
{
    decoder = std::move(codec);
    scaler = std::move(converter);
    stream = decoder ? of : nullptr;
    flags = scaleFlags;
    withSound = soundEndsRounds;
}

double VideoDecodeThread::synchronizeVideo(AVFrame* frame, double pts)
{
    // A picture stamped 0 is the first of the file, not one without a
    // stamp: after a seek back to the start the prediction is stale.
    const bool stamped = frame->best_effort_timestamp != AV_NOPTS_VALUE || frame->pkt_dts != AV_NOPTS_VALUE;
    if (pts != 0.0 || stamped)
        predictedPts = pts;
    else
        pts = predictedPts;
    // One frame duration: the stream's frame rate where the container
    // knows it, else the codec's time base.
    const AVRational rate = stream->avg_frame_rate;
    double delay = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : av_q2d(decoder->time_base);
    delay /= segment.speed;
    delay += frame->repeat_pict * delay * 0.5;
    predictedPts += delay;
    return pts;
}

void VideoDecodeThread::queuePicture(AVFrame* frame, double pts, double streamSeconds)
{
    // A seek posted meanwhile makes this picture stale: no need to wait
    // for a free slot.
    VideoPicture* free = pictureQueue.reserve([this] { return segment.stopped.load(); }, [this] { return isStale(); });
    if (!free)
        return;
    VideoPicture& slot = *free;
    // The decoder may give another size or format than the stream header
    // promised: the conversion follows the frame.
    scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), slot.width, slot.height,
                                      static_cast<AVPixelFormat>(slot.pixelFormat), flags, nullptr, nullptr, nullptr));
    if (!scaler)
        return;
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, slot.frame()->data,
              slot.frame()->linesize);
    slot.pts = pts;
    slot.streamSeconds = streamSeconds;
    slot.generation = generation;
    slot.afterSeek = seekPending;
    seekPending = false;
    pictureQueue.push();
}

bool VideoDecodeThread::endOfSegment(int64_t t, int learnerSeen)
{
    if (t < segment.out - 1)
        return false;
    // With sound, the sound ends the round and the pictures wait for it:
    // nothing past the mark out is shown meanwhile.
    if (withSound)
        holding = true;
    else
        roundEnded(learnerSeen);
    return true;
}

void VideoDecodeThread::decodeFrames(AVFrame* frame)
{
    const double perUnit = av_q2d(stream->time_base);
    // Read before the frames are judged stale: a seek of the learner's
    // after it makes their end stale too.
    const int learnerSeen = seeks.learnerGeneration();
    while (avcodec_receive_frame(decoder.get(), frame) >= 0) {
        if (isStale()) {
            av_frame_unref(frame);
            continue;
        }
        int64_t t = frame->best_effort_timestamp;
        if (t == AV_NOPTS_VALUE)
            t = frame->pkt_dts;
        if (t == AV_NOPTS_VALUE)
            t = 0;
        const double speed = segment.speed;
        double seconds = static_cast<double>(t) * perUnit / speed;
        seconds = synchronizeVideo(frame, seconds);
        if (seconds >= static_cast<double>(seeks.target()) * perUnit / speed)
            queuePicture(frame, seconds, seconds * speed);
        av_frame_unref(frame);
        if (t != 0 && endOfSegment(t, learnerSeen))
            return;
    }
}

bool VideoDecodeThread::isStale() const
{
    // Between a seek and its flush packet every frame is from before the jump.
    return seeks.isPending() || packets.flushCount() != flushesTaken;
}

void VideoDecodeThread::run()
{
    flushesTaken = packets.flushCount();
    seekPending = false;
    holding = false;
    generation = seeks.generation();
    predictedPts = 0.0;
    av::FramePtr frame(av_frame_alloc());
    av::PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        qBadAlloc();
    log(tr("VideoDecodeThread:: run.\n"));

    for (;;) {
        if (segment.paused && !segment.stopped) {
            msleep(100);
            continue;
        }
        if (!packets.get(packet.get(), !segment.stopped)) {
            log(tr("VideoDecodeThread:: No more packets.\n"));
            break;
        }
        if (PacketQueue::isFlushPacket(packet.get())) {
            log(tr("VideoDecodeThread:: Flushing the buffers.\n"));
            holding = false;
            avcodec_flush_buffers(decoder.get());
            seekPending = !seeks.keepsPictures();
            if (seekPending)
                pictureQueue.seekArrived();
            flushesTaken = packets.flushCount();
            generation = seeks.generation();
            av_packet_unref(packet.get());
            continue;
        }
        if (holding) { // at the mark out, until the sound starts the next round
            av_packet_unref(packet.get());
            continue;
        }
        if (!packet->data) { // end of file: behave as at the mark out
            const int learnerSeen = seeks.learnerGeneration();
            if (!isStale()) {
                // The decoder still holds the last pictures (reordering,
                // threads): show them before going back.
                avcodec_send_packet(decoder.get(), nullptr);
                decodeFrames(frame.get());
                avcodec_flush_buffers(decoder.get());
                if (!isStale())
                    endOfSegment(packet->dts, learnerSeen);
            }
            av_packet_unref(packet.get());
            continue;
        }
        // Every frame is taken out after each packet, so the decoder never
        // refuses input; a broken packet simply gives no picture.
        avcodec_send_packet(decoder.get(), packet.get());
        decodeFrames(frame.get());
        av_packet_unref(packet.get());
    }
    log(tr("VideoDecodeThread:: ended.\n"));
}
