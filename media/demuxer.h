#ifndef DEMUXER_H
#define DEMUXER_H

#include "avhandles.h"
#include "packetqueue.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class PictureQueue;
class SeekRequest;
struct Segment;

// The reader of a recording: it owns the format context and the packet
// queues of the streams that play, and in its thread reads the file into
// them, carries out the seek requests and marks the end of the file.
//
// Threads: the format context is set up and looked at on the window's
// thread while this thread does not run; while it runs, only this thread
// reads the file. The queues lock on their own: the decoders take from
// them. The segment and the seek request are the facade's; it reads the
// one and takes, carries out and finishes the other.
class Demuxer : public QThread
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString&)>;
    Demuxer(const Segment& segment, SeekRequest& seeks, PictureQueue& pictures, Log log, QObject* parent);
    ~Demuxer() override;

    // The file, opened and probed; null to close it.
    void setContext(av::FormatContextPtr opened);
    AVFormatContext* context() const { return formatContext.get(); }
    // The streams that play: the main stream (positions and marks count in
    // its units), the sound (-1: none), and whether its pictures are decoded.
    void setStreams(int main, int audio, bool pictures);

    PacketQueue& audioPackets() { return audioQueue; }
    PacketQueue& videoPackets() { return videoQueue; }
    // Empties both queues (a stop, so that no decoder waits on them).
    void flushQueues();

    // The reader's error that ended the last run (0: none); read once the
    // thread has finished.
    int readError() const { return failed.load(); }

protected:
    void run() override;

private:
    void seek(bool& endOfFile);
    int seekFile(int64_t to, int flags);
    // Reads on from a seek to the key frame the pictures can start from,
    // seeking further back where the demuxer landed after it; `ahead`
    // receives the packets to queue (sound, and the key frame).
    void landOnKeyFrame(int64_t target, int flags, std::vector<av::PacketPtr>& ahead);
    void queuePacket(const AVPacket* packet);
    void queueEndMarkers();
    int64_t mainStart() const;

    // The facade's: the segment is read here, the seek request taken.
    const Segment& segment;
    SeekRequest& seeks;
    PictureQueue& pictureQueue;
    Log log;

    // Set up on the window's thread while this thread does not run.
    av::FormatContextPtr formatContext;
    int mainIndex = -1;
    int audioIndex = -1;
    bool picturesWanted = false;
    PacketQueue audioQueue;
    PacketQueue videoQueue;

    // This thread's own while it runs.
    bool endMarkersQueued = false; // since the end of the file was last reached
    int64_t lastRead = 0;          // stamp of the main stream's last packet read
    std::atomic<int> failed{0};
};

#endif // DEMUXER_H
