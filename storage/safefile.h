#ifndef SAFEFILE_H
#define SAFEFILE_H

#include <QByteArray>
#include <QString>

#include <optional>

// Files the program keeps for itself (journals, transcripts, caches),
// written whole or not at all and read only when they are what they claim
// to be.
namespace storage {

// Writes `bytes` to `path`, in a folder that exists: into a new temporary
// file beside it (never an existing file opened for writing), each write
// checked, flushed to the disk, read back and compared, then renamed over
// `path` in one step. A link or anything else at `path` is replaced, never
// written through. On any failure `path` is as it was, the temporary file
// is gone and `error` says why (a full disk in words a learner understands).
//
// A new file is the user's alone unless `shared` (a document of theirs,
// readable as their other files are); a file replaced keeps its permissions.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr, bool shared = false);

// The content of `path` when it is a regular file of at most `limit`
// bytes; nothing for a link, a FIFO, a device, a folder, a missing file or
// a larger one. Never blocks on what it opens.
std::optional<QByteArray> readRegular(const QString& path, qint64 limit);

// A checksum (FNV-1a) that tells a cache damaged on the disk from a whole one.
quint32 checksum(const QByteArray& bytes);

} // namespace storage

#endif // SAFEFILE_H
