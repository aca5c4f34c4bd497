#include "demuxer.h"

#include "picturequeue.h"
#include "seekrequest.h"
#include "segment.h"

#include <vector>

#include <QDebug>

namespace {

constexpr int videoQueueLimit = 5 * 256 * 1024;
constexpr int audioQueueLimit = 5 * 16 * 1024;

} // namespace

Demuxer::Demuxer(const Segment& playing, SeekRequest& requests, PictureQueue& pictures, Log logLine, QObject* parent)
    : QThread(parent)
    , segment(playing)
    , seeks(requests)
    , pictureQueue(pictures)
    , log(std::move(logLine))
{
}

Demuxer::~Demuxer() = default;

void Demuxer::setContext(av::FormatContextPtr opened)
{
    formatContext = std::move(opened);
    if (!formatContext)
        setStreams(-1, -1, false);
}

void Demuxer::setStreams(int main, int audio, bool pictures)
{
    mainIndex = main;
    audioIndex = audio;
    picturesWanted = pictures && main >= 0;
}

void Demuxer::flushQueues()
{
    videoQueue.flush();
    audioQueue.flush();
}

int64_t Demuxer::mainStart() const
{
    const AVStream* stream = formatContext->streams[mainIndex];
    return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
}

int Demuxer::seekFile(int64_t to, int flags)
{
    return avformat_seek_file(formatContext.get(), mainIndex, INT64_MIN, to,
                              (flags & AVSEEK_FLAG_ANY) ? INT64_MAX : to, flags);
}

void Demuxer::landOnKeyFrame(int64_t target, int flags, std::vector<av::PacketPtr>& ahead)
{
    // Demuxers without an index (MPEG-TS, MPEG-PS) land on any packet, and a
    // picture decoder starting there shows nothing until the next key frame:
    // the first pictures of the round would be lost. Read on to the first
    // key frame; one after the target means the search starts further back.
    AVFormatContext* context = formatContext.get();
    const int64_t start = mainStart();
    int64_t back = av_rescale_q(1, AVRational{1, 1}, context->streams[mainIndex]->time_base); // a second, doubled each time
    for (int attempt = 0; attempt < 12; ++attempt) {
        const bool fromTheStart = attempt > 0 && target - back / 2 <= start;
        ahead.clear();
        for (int read = 0; read < 20000 && !segment.stopped; ++read) {
            av::PacketPtr packet(av_packet_alloc());
            if (!packet || av_read_frame(context, packet.get()) < 0)
                return; // the end, or an error the main loop meets again
            if (packet->stream_index == audioIndex) {
                ahead.push_back(std::move(packet));
                continue;
            }
            if (packet->stream_index != mainIndex)
                continue;
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            if (key && (fromTheStart || (ts != AV_NOPTS_VALUE && ts <= target))) {
                ahead.push_back(std::move(packet)); // pictures before it would not decode
                return;
            }
            if (ts != AV_NOPTS_VALUE && ts > target) {
                if (fromTheStart)
                    ahead.push_back(std::move(packet)); // nothing better before it
                break; // past the target without a key frame: further back
            }
        }
        if (segment.stopped || fromTheStart)
            return;
        const int64_t to = target - back;
        // A time seek to the very start may still land after the first
        // picture's first bytes; the first byte of the file does not.
        const bool byByte = to <= start && !(context->iformat->flags & AVFMT_NO_BYTE_SEEK)
                            && avformat_seek_file(context, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) >= 0;
        if (!byByte && seekFile(std::max(start, to), flags | AVSEEK_FLAG_BACKWARD) < 0)
            return;
        back *= 2;
    }
}

void Demuxer::seek(bool& endOfFile)
{
    const SeekRequest::Order order = seeks.take(segment.in, segment.out);
    const int64_t target = order.target;
    int flags = 0;
    if (target < lastRead || order.backward)
        flags |= AVSEEK_FLAG_BACKWARD;

    // Land on the last key frame at or before the target; the decoders
    // drop what lies before the target, so the seek is exact.
    std::vector<av::PacketPtr> ahead;
    const int result = seekFile(target, flags);
    if (result >= 0 && picturesWanted && !(flags & AVSEEK_FLAG_ANY))
        landOnKeyFrame(target, flags, ahead);
    if (result < 0) {
        log(tr("Demuxer:: Seeking error.\n"));
        pictureQueue.setSeekPending(false); // no flush follows: the queued pictures stay
        qDebug("Error seeking to %d", static_cast<int>(target));
    } else {
        lastRead = target;
        if (mainIndex >= 0)
            videoQueue.flush();
        if (audioIndex >= 0)
            audioQueue.flush();
        for (const av::PacketPtr& packet : ahead)
            queuePacket(packet.get());
    }
    // A newer request came meanwhile: the main loop carries it out next,
    // and until then the decoders take everything as stale.
    seeks.finish(order.serial);
    endOfFile = false;
    endMarkersQueued = false;
}

void Demuxer::queuePacket(const AVPacket* packet)
{
    if (packet->stream_index == mainIndex) {
        const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (stamp != AV_NOPTS_VALUE)
            lastRead = stamp;
    }
    if (packet->stream_index == audioIndex)
        audioQueue.put(packet);
    else if (picturesWanted && packet->stream_index == mainIndex)
        videoQueue.put(packet);
}

void Demuxer::queueEndMarkers()
{
    // Every stream that plays gets a marker stamped with the mark out, so
    // its decoder treats the end of the file as the end of the segment.
    av::PacketPtr marker(av_packet_alloc());
    if (!marker)
        return;
    const int64_t out = segment.out;
    if (audioIndex >= 0) {
        marker->dts = mainIndex == audioIndex ? out
                                              : av_rescale_q(out, formatContext->streams[mainIndex]->time_base,
                                                             formatContext->streams[audioIndex]->time_base);
        marker->stream_index = audioIndex;
        audioQueue.put(marker.get());
    }
    if (picturesWanted) {
        marker->dts = out;
        marker->stream_index = mainIndex;
        videoQueue.put(marker.get());
    }
}

void Demuxer::run()
{
    log(tr("Demuxer:: run.\n"));
    av::PacketPtr packet(av_packet_alloc());
    bool endOfFile = false;
    bool readerPaused = false; // as last passed on to the reader
    endMarkersQueued = false;
    failed = 0;
    AVFormatContext* context = formatContext.get();

    while (packet && !segment.stopped) {
        if (segment.paused != readerPaused) {
            readerPaused = segment.paused;
            if (readerPaused)
                av_read_pause(context);
            else
                av_read_play(context);
        }
        if (seeks.isPending())
            seek(endOfFile);

        if ((picturesWanted && videoQueue.byteSize() > videoQueueLimit) || audioQueue.byteSize() > audioQueueLimit) {
            msleep(10);
            continue;
        }
        if (endOfFile || (context->pb && avio_feof(context->pb))) {
            // One set of markers for each time the end is reached: the
            // decoders answer them with a seek, which starts reading again.
            if (!endMarkersQueued) {
                queueEndMarkers();
                endMarkersQueued = true;
            }
            msleep(10);
            continue;
        }

        const int result = av_read_frame(context, packet.get());
        if (result >= 0) {
            queuePacket(packet.get());
            av_packet_unref(packet.get());
            continue;
        }
        if (result == AVERROR_EOF)
            endOfFile = true;
        if (segment.abortReads)
            break; // stop() interrupted a read: no error of the file
        if (context->pb && context->pb->error) {
            failed = context->pb->error;
            log(tr("Demuxer:: Couldn't read frame.\n"));
            break;
        }
        msleep(10);
    }

    flushQueues();
    log(tr("Demuxer:: ended.\n"));
}
