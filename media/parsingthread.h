#ifndef PARSINGTHREAD_H
#define PARSINGTHREAD_H

#include "avhandles.h"

#include <QThread>

#include <vector>

class Media;

// Demultiplexing thread: reads packets from the file into the video and audio queues of its Media.
// It reads and writes the fields of its Media directly; Media is its parent.
class ParsingThread : public QThread
{
    Q_OBJECT
public:
    explicit ParsingThread(Media* media);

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

    Media* media;
    bool endMarkersQueued = false; // since the end of the file was last reached
};

#endif // PARSINGTHREAD_H
