#ifndef RECOVERYJOURNAL_H
#define RECOVERYJOURNAL_H

#include "journalfile.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QTextDocument;

namespace recovery {

class JournalWriter;

// Keeps every change to a document in a recovery file in the user's data
// folder, within a second of the keystroke: a crash, a power cut or a
// killed session loses nothing typed. The file goes when the document is
// saved or its changes are given up (it is unmodified again); a modified
// document left behind by a switch keeps its file for the next start.
// GUI thread; the disk work is done by a thread of its own.
class RecoveryJournal : public QObject
{
    Q_OBJECT

public:
    // `folder`: where the journals are kept (default: "journals" in the
    // user's data folder).
    explicit RecoveryJournal(QTextDocument* document, const QString& folder = defaultFolder(),
                             QObject* parent = nullptr);
    ~RecoveryJournal() override;

    static QString defaultFolder();
    QString folder() const { return journalFolder; }

    // The editor shows another document (or the same one under another
    // name), of the file `transcript` (empty: a new one) and the recording
    // `media`. The journal of the document before goes where it was saved
    // or given up.
    void documentReplaced(const QString& transcript, const QString& media);
    // A restored journal's text is in the document: its changes go on in
    // that journal.
    void adopt(const Journal& journal);
    // Writes what is pending now and waits until it is on the disk.
    void flush();

    // The journals in `folder`, oldest first; damaged ones are set aside
    // (renamed, never deleted) and named in `setAside`.
    static QList<Journal> pending(const QString& folder, QStringList* setAside);
    static void removeJournal(const QString& folder, const QString& id);

signals:
    // The journal cannot be written (a full disk, a folder that cannot be
    // written); once, until a write succeeds again.
    void failed(const QString& reason);

private:
    void changed();
    void writeNow();
    void modificationChanged(bool modified);
    QString pathOf(const QString& id) const;
    void writerDone(const QString& path, const QString& reason);

    QPointer<QTextDocument> document;
    QString journalFolder;
    QString id;          // the current document's journal; empty before its first change
    QString transcript;  // the current document's file
    QString media;
    qint64 baseSize = -1;
    QDateTime baseModified;
    bool written = false; // the current document's journal exists (or is on its way)
    bool failing = false; // a failure was told and no write has succeeded since
    QTimer delay;
    std::unique_ptr<JournalWriter> writer;
};

} // namespace recovery

#endif // RECOVERYJOURNAL_H
