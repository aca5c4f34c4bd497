#include "recoveryjournal.h"

#include "journalwriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUuid>

namespace recovery {

namespace {

const QString suffix = QStringLiteral(".journal");
// Changes are gathered for this long before they are written: well inside
// the second a keystroke may wait, and a fast typist's burst is one write.
constexpr int gatherMilliseconds = 300;
constexpr qint64 largestJournal = qint64(64) << 20;

} // namespace

RecoveryJournal::RecoveryJournal(QTextDocument* watched, const QString& folder, QObject* parent)
    : QObject(parent)
    , document(watched)
    , journalFolder(folder)
{
    delay.setSingleShot(true);
    delay.setInterval(gatherMilliseconds);
    connect(&delay, &QTimer::timeout, this, &RecoveryJournal::writeNow);
    connect(watched, &QTextDocument::contentsChanged, this, &RecoveryJournal::changed);
    connect(watched, &QTextDocument::modificationChanged, this, &RecoveryJournal::modificationChanged);
    writer = std::make_unique<JournalWriter>([this](const QString& path, const QString& reason) {
        QMetaObject::invokeMethod(this, [this, path, reason] { writerDone(path, reason); }, Qt::QueuedConnection);
    });
    writer->start(QThread::LowPriority);
}

RecoveryJournal::~RecoveryJournal()
{
    if (delay.isActive())
        writeNow();
    writer.reset(); // writes what is queued
}

QString RecoveryJournal::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journals");
}

QString RecoveryJournal::pathOf(const QString& journalId) const
{
    return journalFolder + QLatin1Char('/') + journalId + suffix;
}

void RecoveryJournal::documentReplaced(const QString& newTranscript, const QString& newMedia)
{
    // The document holds the new text already: what was gathered of the
    // old one is not written under its name (its journal is at most a
    // gathering old). Switched away while still modified, nobody having
    // asked about it, its journal stays for the next start.
    delay.stop();
    if (written && document && !document->isModified())
        writer->remove(pathOf(id));
    id.clear();
    written = false;
    transcript = newTranscript;
    media = newMedia;
    describeFile(transcript, &baseSize, &baseModified);
}

void RecoveryJournal::adopt(const Journal& journal)
{
    id = journal.id;
    written = true;
    transcript = journal.transcript;
    media = journal.media;
    baseSize = journal.baseSize;
    baseModified = journal.baseModified;
    if (!transcript.isEmpty() && !journal.baseUnchanged())
        describeFile(transcript, &baseSize, &baseModified);
}

void RecoveryJournal::changed()
{
    if (document && document->isModified() && !delay.isActive())
        delay.start();
}

void RecoveryJournal::modificationChanged(bool modified)
{
    if (modified)
        return;
    // Saved, or the changes given up: nothing left to recover.
    delay.stop();
    if (written)
        writer->remove(pathOf(id));
    written = false;
    describeFile(transcript, &baseSize, &baseModified);
}

void RecoveryJournal::writeNow()
{
    if (!document || !document->isModified())
        return;
    if (id.isEmpty()) {
        // Named after the transcript's file; a new document gets a name of
        // its own. A journal of that name kept from an earlier run (the
        // learner said "Later") is never written over.
        const QString base = transcript.isEmpty()
                                 ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                 : QString::fromLatin1(QCryptographicHash::hash(QDir::cleanPath(transcript).toUtf8(),
                                                                                QCryptographicHash::Sha256)
                                                           .toHex()
                                                           .left(32));
        id = base;
        for (int n = 2; QFileInfo::exists(pathOf(id)); ++n)
            id = base + QStringLiteral("-%1").arg(n);
    }
    Journal journal;
    journal.id = id;
    journal.transcript = transcript;
    journal.media = media;
    journal.written = QDateTime::currentDateTimeUtc();
    journal.baseSize = baseSize;
    journal.baseModified = baseModified;
    journal.html = document->toHtml();
    writer->write(pathOf(id), encode(journal));
    written = true;
}

void RecoveryJournal::flush()
{
    if (delay.isActive()) {
        delay.stop();
        writeNow();
    }
    writer->waitUntilIdle();
    QCoreApplication::sendPostedEvents(this); // the writer's reports
}

void RecoveryJournal::writerDone(const QString& path, const QString& reason)
{
    Q_UNUSED(path)
    if (reason.isEmpty()) {
        failing = false;
        return;
    }
    if (failing)
        return;
    failing = true;
    emit failed(reason);
}

QList<Journal> RecoveryJournal::pending(const QString& folder, QStringList* setAside)
{
    QList<Journal> found;
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        QString why;
        std::optional<Journal> journal;
        if (info.size() > largestJournal)
            why = QCoreApplication::translate("recovery", "it is far too large.");
        else if (!file.open(QIODevice::ReadOnly))
            continue; // not ours to read: left where it is
        else
            journal = decode(file.readAll(), &why);
        file.close();
        if (journal && journal->id + suffix == info.fileName()) {
            found.append(*journal);
            continue;
        }
        if (why.isEmpty())
            why = QCoreApplication::translate("recovery", "its name does not match its contents.");
        // Kept for whoever wants to look into it, out of the way of the next start.
        QString aside = info.filePath() + QStringLiteral(".damaged");
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = info.filePath() + QStringLiteral(".damaged-%1").arg(n);
        if (QFile::rename(info.filePath(), aside))
            setAside->append(QCoreApplication::translate("recovery", "\u201c%1\u201d was set aside as \u201c%2\u201d: %3")
                                 .arg(info.fileName(), QFileInfo(aside).fileName(), why));
    }
    std::sort(found.begin(), found.end(),
              [](const Journal& a, const Journal& b) { return a.written < b.written; });
    return found;
}

void RecoveryJournal::removeJournal(const QString& folder, const QString& journalId)
{
    QFile::remove(folder + QLatin1Char('/') + journalId + suffix);
}

} // namespace recovery
