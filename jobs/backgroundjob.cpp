/*
 * Runs one job at a time on a low-priority thread of its own: starting one cancels the last,
 * setting its stop flag and keeping its thread until it ends. Each job gets a number, and what it
 * says is queued to this object's thread and dropped unless that number is still the current one.
 */
#include "backgroundjob.h"

#include <QThread>

#include <utility>

namespace jobs {

JobRunner::JobRunner(QObject* parent)
    : QObject(parent)
{
}

JobRunner::~JobRunner()
{
    cancel();
    for (QThread* leaving : std::as_const(leavingJobs)) {
        leaving->wait();
        delete leaving;
    }
}

bool JobRunner::isRunning() const
{
    return worker && worker->isRunning();
}

void JobRunner::cancel()
{
    if (!worker)
        return;
    *cancelled = true;
    // Raising the number drops whatever the cancelled job has queued but not yet run.
    ++job;
    QThread* leaving = std::exchange(worker, nullptr);
    if (leaving->isFinished()) {
        delete leaving;
        return;
    }
    leavingJobs.append(leaving);
    connect(leaving, &QThread::finished, this, [this, leaving] {
        leavingJobs.removeOne(leaving);
        leaving->deleteLater();
    });
}

void JobRunner::startThread(std::function<void(const std::atomic<bool>&, const Say&)> work)
{
    cancel();
    cancelled = std::make_shared<std::atomic<bool>>(false);
    const quint64 thisJob = ++job;
    const Say say = [this, thisJob](std::function<void()> what) {
        QMetaObject::invokeMethod(
            this, [this, thisJob, what = std::move(what)] {
                if (thisJob == job)
                    what();
            },
            Qt::QueuedConnection);
    };
    worker = QThread::create([work = std::move(work), say, stop = cancelled] { work(*stop, say); });
    worker->start(QThread::LowPriority);
}

} // namespace jobs
