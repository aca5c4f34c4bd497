/*
 * Hands the drill's moves to an attached Media; with none attached, each of them does nothing.
 */
#include "transport.h"

#include "media.h"

namespace drill {

void MediaTransport::setMarks(int64_t in, int64_t out)
{
    if (!media)
        return;
    // When the new mark in lies past the old mark out, out moves first, so in never lands after
    // out; otherwise in moves first.
    if (in > media->markOut()) {
        media->setMarkOutAt(out);
        media->setMarkInAt(in);
    } else {
        media->setMarkInAt(in);
        media->setMarkOutAt(out);
    }
}

void MediaTransport::setLoop(bool loop)
{
    if (media)
        media->setLoop(loop);
}

void MediaTransport::jumpTo(int64_t at)
{
    if (!media)
        return;
    if (media->isStopped())
        media->start();
    media->seek(at);
}

void MediaTransport::playFrom(int64_t at)
{
    if (!media)
        return;
    jumpTo(at);
    media->pause(false);
}

void MediaTransport::resume()
{
    if (media)
        media->pause(false);
}

} // namespace drill
