#ifndef VIDEODECODETHREAD_H
#define VIDEODECODETHREAD_H

#include <QThread>

class Media;

// Video decoding thread: turns video packets into RGB pictures in the picture queue of its Media.
// It reads and writes the fields of its Media directly; Media is its parent.
class VideoDecodeThread : public QThread
{
    Q_OBJECT
public:
    explicit VideoDecodeThread(Media* media);

private:
    Media* media;
};

#endif // VIDEODECODETHREAD_H
