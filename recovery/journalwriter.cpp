#include "journalwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace recovery {

QString writeFailure(const QString& path, qint64 size, const QString& errorString)
{
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < size + 4096)
        return QCoreApplication::translate("recovery",
                                           "The disk is full. Make room on it, or save the text on another disk.");
    return errorString;
}

JournalWriter::JournalWriter(std::function<void(const QString&, const QString&)> doneCallback)
    : done(std::move(doneCallback))
{
    setObjectName(QStringLiteral("JournalWriter"));
}

JournalWriter::~JournalWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    wait(); // what is queued is still written
}

void JournalWriter::enqueue(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!job.removal && !jobs.empty() && !jobs.back().removal && jobs.back().path == job.path)
            jobs.back() = std::move(job);
        else
            jobs.push_back(std::move(job));
    }
    wake.notify_all();
}

void JournalWriter::write(const QString& path, const QByteArray& bytes)
{
    enqueue({path, bytes, false});
}

void JournalWriter::remove(const QString& path)
{
    enqueue({path, {}, true});
}

void JournalWriter::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return jobs.empty() && !busy; });
}

void JournalWriter::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return; // stopping, and nothing left to write
            job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
        }
        QString reason;
        if (job.removal) {
            if (QFileInfo::exists(job.path) && !QFile::remove(job.path))
                reason = QCoreApplication::translate("recovery", "The recovery file could not be removed.");
        } else {
            QDir().mkpath(QFileInfo(job.path).absolutePath());
            QSaveFile file(job.path);
            if (!file.open(QIODevice::WriteOnly) || file.write(job.bytes) != job.bytes.size()) {
                reason = writeFailure(job.path, job.bytes.size(), file.errorString());
                file.cancelWriting();
            } else if (!file.commit()) {
                reason = writeFailure(job.path, job.bytes.size(), file.errorString());
            }
        }
        if (done)
            done(job.path, reason);
        {
            std::lock_guard<std::mutex> lock(mutex);
            busy = false;
        }
        idle.notify_all();
    }
}

} // namespace recovery
