#include "videodecodethread.h"

#include "media.h"

VideoDecodeThread::VideoDecodeThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}
