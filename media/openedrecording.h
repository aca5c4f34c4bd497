#ifndef OPENEDRECORDING_H
#define OPENEDRECORDING_H

#include "avhandles.h"
#include "mediaerrors.h"

#include <QByteArray>
#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

// A recording opened for playing, before any stage runs: its container,
// the sound and the picture it plays with their decoders opened, and the
// picture's size; or why it cannot be played. The engine's stages take
// their parts of it when playing starts.
struct OpenedRecording {
    av::FormatContextPtr format;
    int audioIndex = -1; // the sound played; -1: none
    int videoIndex = -1; // the picture shown; -1: none (cover art is none)
    av::CodecContextPtr audio;
    av::CodecContextPtr video;
    // Why not, when nothing is open: the learner's words and the library's.
    mediaerrors::Reason problem{mediaerrors::Kind::NotMedia, QString()};
    QString detail;
    // Why a picture stream the file has is not shown (it plays as sound).
    QString pictureLeftOut;

    explicit operator bool() const { return format != nullptr; }
    // The stream the timeline follows: the picture's, else the sound's.
    int mainIndex() const { return videoIndex >= 0 ? videoIndex : audioIndex; }
    // The picture's size as decoded; 0 x 0 without one.
    int pictureWidth() const { return video ? video->width : 0; }
    int pictureHeight() const { return video ? video->height : 0; }
};

// Opens `path` (as the learner named it; `url` is what FFmpeg reads, the
// file protocol only), its reads broken off when `interrupt` says so.
OpenedRecording openRecording(const QString& path, const QByteArray& url, const AVIOInterruptCB& interrupt);

#endif // OPENEDRECORDING_H
