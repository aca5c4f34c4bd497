#ifndef PARSINGTHREAD_H
#define PARSINGTHREAD_H

#include <QThread>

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
    void queueEndMarkers();

    Media* media;
    bool endMarkersQueued = false; // since the end of the file was last reached
};

#endif // PARSINGTHREAD_H
