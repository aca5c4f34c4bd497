#include "parsingthread.h"

#include "media.h"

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

void ParsingThread::seek(bool& endOfFile)
{
    Media& m = *media;
    int flags = m.allowDirtySeek ? AVSEEK_FLAG_ANY : 0;
    if (m.seekTarget < m.currentPosition() || m.seekBackwardFlag)
        flags |= AVSEEK_FLAG_BACKWARD;
    if (m.seekTarget > m.markOut())
        m.seekTarget = m.markIn();

    // Land on the last key frame at or before the target; the decoders
    // drop what lies before it, so the seek is exact.
    const int64_t target = m.seekTarget;
    const int result = avformat_seek_file(m.formatContext.get(), m.mainStreamIndex, INT64_MIN, target,
                                          (flags & AVSEEK_FLAG_ANY) ? INT64_MAX : target, flags);
    if (result < 0) {
        m.appendLog(tr("ParsingThread:: Seeking error.\n"));
        m.pictureSeekPending = false; // no flush follows: the queued pictures stay
        qDebug("Error seeking to %d", static_cast<int>(target));
    } else {
        if (m.mainStreamIndex >= 0)
            m.videoQueue.flush();
        if (m.audioStreamIndex >= 0)
            m.audioQueue.flush();
    }
    m.seekBackwardFlag = false;
    m.seekRequest = false;
    endOfFile = false;
    endMarkersQueued = false;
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
                          ? m.markOut()
                          : av_rescale_q(m.markOut(), m.mainStream->time_base, m.audioStream->time_base);
        marker->stream_index = m.audioStreamIndex;
        m.audioQueue.put(marker.get());
    }
    if (m.videoCodec && m.mainStreamIndex >= 0) {
        marker->dts = m.markOut();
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
        if (m.seekRequest)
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
            if (packet->stream_index == m.audioStreamIndex)
                m.audioQueue.put(packet.get());
            else if (m.videoCodec && packet->stream_index == m.mainStreamIndex)
                m.videoQueue.put(packet.get());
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
