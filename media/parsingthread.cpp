#include "parsingthread.h"

#include "media.h"

ParsingThread::ParsingThread(Media* owner)
    : QThread(owner)
    , media(owner)
{
}
