#ifndef SUBTITLES_H
#define SUBTITLES_H

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>

namespace drill {

// One subtitle cue: when it shows, in microseconds, and its plain text.
struct Cue {
    int64_t start = 0;
    int64_t end = 0;
    QString text;
};

// The cues of a recording and where they came from.
struct Subtitles {
    QVector<Cue> cues;
    QString source; // the subtitle file, or the media file for a stream inside it
    // A subtitle file counts its times from the start of the recording; a
    // stream inside the media has the media's own time stamps.
    bool fromStart = true;
    QString error;  // why a file that was there could not be read
    QString notice; // what was read, but not cleanly
};

// Subtitle files a learner keeps beside `mediaPath`, best first: the same
// base name with .srt, .vtt, .ass or .ssa, then with a language between
// ("lesson.en.srt"), in name order. Only files that exist.
QStringList sidecarFiles(const QString& mediaPath);

// Reads an SRT, WebVTT or ASS/SSA file with FFmpeg's own readers.
Subtitles readSubtitleFile(const QString& path);
// The first text subtitle stream inside the media (MKV, MP4, ...). Reads
// the whole file: `cancelled` (may be null) gives up, with no cues.
Subtitles readEmbeddedSubtitles(const QString& mediaPath, const std::atomic<bool>* cancelled = nullptr);
// The first subtitle file beside the media that holds cues; else no cues,
// and the error of the first that could not be read.
Subtitles findSubtitleFile(const QString& mediaPath);
// A subtitle file beside the media, else a stream inside it; no cues when
// there is neither.
Subtitles findSubtitles(const QString& mediaPath);

// The text of an ASS event (as FFmpeg's decoders give every text format)
// as a learner reads it: override blocks, markup and line breaks gone.
QString plainCueText(const QString& assEvent);

// A WebVTT file's text without its STYLE, REGION and NOTE blocks, which the
// reader does not get past; any other text as it is.
QByteArray withoutWebVttBlocks(const QByteArray& text);

} // namespace drill

#endif // SUBTITLES_H
