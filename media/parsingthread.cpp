#include "parsingthread.h"

#include "media.h"

#include <vector>

#include <QDebug>

namespace {

constexpr int videoQueueLimit = 5 * 256 * 1024;
constexpr int audioQueueLimit = 5 * 16 * 1024;

} // namespace

ParsingThread::ParsingThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}

int ParsingThread::seekFile(int64_t to, int flags)
{
    Media& m = *media;
    return avformat_seek_file(m.formatContext.get(), m.mainStreamIndex, INT64_MIN, to,
                              (flags & AVSEEK_FLAG_ANY) ? INT64_MAX : to, flags);
}

void ParsingThread::landOnKeyFrame(int64_t target, int flags, std::vector<av::PacketPtr>& ahead)
{
    // Demuxers without an index (MPEG-TS, MPEG-PS) land on any packet, and a
    // picture decoder starting there shows nothing until the next key frame:
    // the first pictures of the round would be lost. Read on to the first
    // key frame; one after the target means the search starts further back.
    Media& m = *media;
    AVFormatContext* context = m.formatContext.get();
    const int64_t start = m.startUnits();
    int64_t back = av_rescale_q(1, AVRational{1, 1}, m.mainStream->time_base); // a second, doubled each time
    for (int attempt = 0; attempt < 12; ++attempt) {
        const bool fromTheStart = attempt > 0 && target - back / 2 <= start;
        ahead.clear();
        for (int read = 0; read < 20000 && !m.stopped; ++read) {
            av::PacketPtr packet(av_packet_alloc());
            if (!packet || av_read_frame(context, packet.get()) < 0)
                return; // the end, or an error the main loop meets again
            if (packet->stream_index == m.audioStreamIndex) {
                ahead.push_back(std::move(packet));
                continue;
            }
            if (packet->stream_index != m.mainStreamIndex)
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
        if (m.stopped || fromTheStart)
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

void ParsingThread::seek(bool& endOfFile)
{
    Media& m = *media;
    const SeekRequest::Order order = m.seeks.take(m.markInUnits(), m.markOutUnits());
    const int64_t target = order.target;
    int flags = 0;
    if (target < m.positionUnits() || order.backward)
        flags |= AVSEEK_FLAG_BACKWARD;

    // Land on the last key frame at or before the target; the decoders
    // drop what lies before the target, so the seek is exact.
    std::vector<av::PacketPtr> ahead;
    const int result = seekFile(target, flags);
    if (result >= 0 && m.videoCodec && !(flags & AVSEEK_FLAG_ANY))
        landOnKeyFrame(target, flags, ahead);
    if (result < 0) {
        m.appendLog(tr("ParsingThread:: Seeking error.\n"));
        m.pictureQueue.setSeekPending(false); // no flush follows: the queued pictures stay
        qDebug("Error seeking to %d", static_cast<int>(target));
    } else {
        if (m.mainStreamIndex >= 0)
            m.videoQueue.flush();
        if (m.audioStreamIndex >= 0)
            m.audioQueue.flush();
        for (const av::PacketPtr& packet : ahead)
            queuePacket(packet.get());
    }
    // A newer request came meanwhile: the main loop carries it out next,
    // and until then the decoders take everything as stale.
    m.seeks.finish(order.serial);
    endOfFile = false;
    endMarkersQueued = false;
}

void ParsingThread::queuePacket(const AVPacket* packet)
{
    Media& m = *media;
    if (packet->stream_index == m.audioStreamIndex)
        m.audioQueue.put(packet);
    else if (m.videoCodec && packet->stream_index == m.mainStreamIndex)
        m.videoQueue.put(packet);
}

void ParsingThread::queueEndMarkers()
{
    // Every stream that plays gets a marker stamped with the mark out, so
    // its decoder treats the end of the file as the end of the segment.
    Media& m = *media;
    av::PacketPtr marker(av_packet_alloc());
    if (!marker)
        return;
    if (m.audioStreamIndex >= 0) {
        marker->dts = m.mainStream == m.audioStream
                          ? m.markOutUnits()
                          : av_rescale_q(m.markOutUnits(), m.mainStream->time_base, m.audioStream->time_base);
        marker->stream_index = m.audioStreamIndex;
        m.audioQueue.put(marker.get());
    }
    if (m.videoCodec && m.mainStreamIndex >= 0) {
        marker->dts = m.markOutUnits();
        marker->stream_index = m.mainStreamIndex;
        m.videoQueue.put(marker.get());
    }
}

void ParsingThread::run()
{
    Media& m = *media;
    m.appendLog(tr("ParsingThread:: run.\n"));
    av::PacketPtr packet(av_packet_alloc());
    bool endOfFile = false;
    endMarkersQueued = false;
    AVFormatContext* context = m.formatContext.get();

    while (packet && !m.stopped) {
        if (m.pausedFlag != m.lastPaused) {
            m.lastPaused = m.pausedFlag.load();
            if (m.lastPaused)
                av_read_pause(context);
            else
                av_read_play(context);
        }
        if (m.seeks.isPending())
            seek(endOfFile);

        if ((m.videoCodec && m.videoQueue.byteSize() > videoQueueLimit)
            || m.audioQueue.byteSize() > audioQueueLimit) {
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
        if (m.abortReads)
            break; // stop() interrupted a read: no error of the file
        if (context->pb && context->pb->error) {
            m.readError = context->pb->error;
            m.appendLog(tr("ParsingThread:: Couldn't read frame.\n"));
            break;
        }
        msleep(10);
    }

    m.videoQueue.flush();
    m.audioQueue.flush();
    m.appendLog(tr("ParsingThread:: ended.\n"));
}
