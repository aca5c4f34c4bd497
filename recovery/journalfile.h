#ifndef JOURNALFILE_H
#define JOURNALFILE_H

#include <QDateTime>
#include <QString>

#include <optional>

// One document's unsaved text as the recovery journal keeps it, and the
// file format: a first line naming the format, a second with the SHA-256
// of the rest, then the fields as JSON. A file cut short or changed by
// anything but this program fails the checksum.
namespace recovery {

struct Journal
{
    QString id;         // names the journal's file; stays with the document
    QString transcript; // the document's own file; empty for a new document
    QString media;      // the recording it is the transcript of; may be empty
    QDateTime written;  // when this text was journalled
    // The transcript's file as it was when the unsaved edits began: size -1
    // when there was none. A file that differs now holds newer text.
    qint64 baseSize = -1;
    QDateTime baseModified;
    QString html; // the document

    // Whether the transcript's file is still as it was when the edits began.
    bool baseUnchanged() const;
    // The first `lines` non-empty lines of the text, for the learner to
    // recognise it by.
    QString firstLines(int lines) const;
    // The first `lines` non-empty lines the transcript's file does not
    // hold (what would be lost); the first lines where it has none of them
    // or is gone.
    QString unsavedLines(int lines) const;
};

QByteArray encode(const Journal& journal);
// Empty, with `why`, when the bytes are not a whole journal.
std::optional<Journal> decode(const QByteArray& bytes, QString* why);

// The size and time of a file as a journal records them (-1: none).
void describeFile(const QString& path, qint64* size, QDateTime* modified);

} // namespace recovery

#endif // JOURNALFILE_H
