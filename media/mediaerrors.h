#ifndef MEDIAERRORS_H
#define MEDIAERRORS_H

#include <QObject>
#include <QString>

// What the learner reads when a file cannot be played: what happened and
// what can be done, in plain words, with the library's own reason as a
// last detail line. Plain functions, so that each text can be checked
// without playing anything.
namespace mediaerrors {
Q_NAMESPACE

// What kind of trouble a file gave, beside the learner's sentence: for
// those that react to it (a missing file is looked for again, a damaged
// one may still be read in part, one that is no media never).
enum class Kind {
    NotFound,    // it does not exist (moved, deleted, a drive not connected)
    NoAccess,    // no permission to read it
    NotMedia,    // a folder, a device, a document: nothing in it plays
    Damaged,     // a media file, but damaged or incomplete
    NoDecoder,   // its sound and picture are in formats Lenmoss cannot decode
    ReadFailed,  // reading failed: at open, or while playing
    OutOfMemory, // not enough memory
};
Q_ENUM_NS(Kind)

// A reason why a file cannot be played, in the learner's words, and its kind.
struct Reason {
    Kind kind;
    QString text;
};

// "This file could not be opened: <reason>" for `fileName`, with a detail
// line when `detail` is not empty.
QString cannotOpen(const QString& fileName, const QString& reason, const QString& detail = QString());
// The reason for a failed avformat_open_input() result on `path`, looking
// at the file itself where the result alone says too little.
Reason openReason(int result, const QString& path);
// What the first bytes of a file that is no media look like ("text", "a
// picture", …), or an empty string.
QString looksLike(const QByteArray& head);
// The reason when memory ran out.
QString outOfMemory();
// FFmpeg's text for an error code.
QString libraryReason(int result);
// The message of a read error that ended playback.
QString cannotRead(const QString& fileName, const QString& detail);

} // namespace mediaerrors

#endif // MEDIAERRORS_H
