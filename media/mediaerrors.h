#ifndef MEDIAERRORS_H
#define MEDIAERRORS_H

#include <QString>

// What the learner reads when a file cannot be played: what happened and
// what can be done, in plain words, with the library's own reason as a
// last detail line. Plain functions, so that each text can be checked
// without playing anything.
namespace mediaerrors {

// "This file could not be opened: <reason>" for `fileName`, with a detail
// line when `detail` is not empty.
QString cannotOpen(const QString& fileName, const QString& reason, const QString& detail = QString());
// The reason for a failed avformat_open_input() result on `path`, looking
// at the file itself where the result alone says too little.
QString openReason(int result, const QString& path);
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
