#include "audiodecodethread.h"

#include "media.h"

AudioDecodeThread::AudioDecodeThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}
