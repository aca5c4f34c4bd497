/*
 * Writes and removes journal files on a thread of its own, in the order asked. A mutex guards the
 * queue and the busy flag; wake starts the run loop, and idle lets waitUntilIdle return once the
 * queue is empty and no job runs. done is called on the writer's thread after each job.
 */
#include "journalwriter.h"

#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace recovery {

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
        // Only the last queued job is replaced, and only when it and the new job are both writes
        // to the same path: write then write leaves one job, while write, remove, write stays
        // three.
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
            // Once stopping is set the loop still takes every queued job before it returns.
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return; // stopping, and nothing left to write
            job = std::move(jobs.front());
            jobs.pop_front();
            // busy covers the time a job runs outside the lock, so waitUntilIdle cannot return
            // between the pop and the write.
            busy = true;
        }
        QString reason;
        if (job.removal) {
            if (QFileInfo::exists(job.path) && !QFile::remove(job.path))
                reason = QCoreApplication::translate("recovery", "The recovery file could not be removed.");
        } else {
            // Written whole and read back before it replaces the last good
            // journal: a full disk leaves that one as it was.
            QDir().mkpath(QFileInfo(job.path).absolutePath());
            storage::writeWhole(job.path, job.bytes, &reason);
        }
        // done runs without the mutex held, so it may queue more work.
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
