#ifndef TEXTFILE_H
#define TEXTFILE_H

#include <QByteArray>
#include <QStringConverter>

#include <optional>

// Text files of the learner's (subtitles, transcripts) come in every
// encoding their tools chose.
namespace storage {

// The Unicode a text is written in, by its byte order mark or, without
// one, by where its NULs stand (UTF-16); nothing for a text in one of the
// byte encodings (UTF-8 among them, when it has no mark).
std::optional<QStringConverter::Encoding> unicodeEncoding(const QByteArray& bytes);

// A text file's bytes as UTF-8 without NUL bytes: UTF-16 as
// unicodeEncoding() tells; otherwise each line as UTF-8 where it is that,
// else as Windows-1252. `lossy` tells whether any line was not clean UTF-8.
QByteArray plainText(const QByteArray& bytes, bool* lossy);

} // namespace storage

#endif // TEXTFILE_H
