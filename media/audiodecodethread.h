#ifndef AUDIODECODETHREAD_H
#define AUDIODECODETHREAD_H

#include <QThread>

class Media;

// Audio decoding thread: turns audio packets into samples for the audio output of its Media.
// It reads and writes the fields of its Media directly; Media is its parent.
class AudioDecodeThread : public QThread
{
    Q_OBJECT
public:
    explicit AudioDecodeThread(Media* media);

private:
    Media* media;
};

#endif // AUDIODECODETHREAD_H
