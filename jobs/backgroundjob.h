#ifndef BACKGROUNDJOB_H
#define BACKGROUNDJOB_H

#include "safefile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace jobs {

// The threads of a background job, apart from what it makes: one job at a
// time, on a thread of its own at low priority. A job given up is told to
// stop and left to end on its own thread (the window never waits for a
// decoder to notice); what it says after that is dropped. Owner's thread
// only.
class JobRunner : public QObject
{
    Q_OBJECT
public:
    explicit JobRunner(QObject* parent = nullptr);
    // Waits for the jobs given up: they may still be on their way out.
    ~JobRunner() override;

    // Returns at once; nothing the job says after this is heard.
    void cancel();
    bool isRunning() const;
    // Jobs given up that have not ended yet.
    int jobsLeaving() const { return static_cast<int>(leavingJobs.size()); }

signals:
    void progress(int percent);

protected:
    // Runs `what` on this object's thread, if the job that asked is still
    // the current one.
    using Say = std::function<void(std::function<void()> what)>;
    // `work` on a thread of its own: told when to stop, and how to say
    // something on this object's thread.
    void startThread(std::function<void(const std::atomic<bool>& cancelled, const Say& say)> work);

private:
    QThread* worker = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelled;
    quint64 job = 0;             // the current job's number
    QList<QThread*> leavingJobs; // given up, not ended yet
};

// A result made in the background and kept in a cache file between runs:
// the peaks of a recording, its pauses, its alignment, its subtitles.
template <typename Result>
class BackgroundJob : public JobRunner
{
public:
    // Where and how a result is kept: a file (none: nothing is kept), the
    // result as its bytes and back (nothing for bytes that are not one:
    // damaged, cut short, of another version or kind), and the largest
    // file that can be one.
    struct Cache {
        QString file;
        std::function<QByteArray(const Result&)> bytes;
        std::function<std::optional<Result>(const QByteArray&)> fromBytes;
        qint64 largest = 64 * 1024 * 1024;
    };
    // What the work hands back: its result, or why there is none.
    struct Outcome {
        std::optional<Result> result;
        QString error;
    };
    // The work's side of the job: whether to stop, and how far it got
    // (with what is made so far, for a view that shows it growing).
    struct Progress {
        const std::atomic<bool>& cancelled;
        std::function<void(int percent)> percent;
        std::function<void(const Result& sofar, int percent)> part;
    };
    using Work = std::function<Outcome(const Progress& progress)>;
    using Found = std::function<void(const Result& result, bool fromCache)>;
    using Failed = std::function<void(const QString& reason)>;
    using Part = std::function<void(const Result& sofar, int percent)>;

    using JobRunner::JobRunner;

    // A job under way is given up. A sound cache gives its result at once
    // (`found`, from the cache); otherwise `work` runs in the background
    // and its result is kept in the cache (written whole: never a part of
    // one) before `found`, or `failed` hears why there is none. Callbacks
    // run on this object's thread, and only for the current job.
    void run(const Cache& cache, Work work, Found found, Failed failed, Part part = {})
    {
        cancel();
        if (!cache.file.isEmpty()) {
            if (const std::optional<QByteArray> bytes = storage::readRegular(cache.file, cache.largest)) {
                if (const std::optional<Result> cached = cache.fromBytes(*bytes)) {
                    emit progress(100);
                    found(*cached, true);
                    return;
                }
            }
        }
        startThread([this, cache, work = std::move(work), found = std::move(found), failed = std::move(failed),
                     part = std::move(part)](const std::atomic<bool>& stop, const Say& say) {
            const Progress told{
                stop, [this, say](int percent) { say([this, percent] { emit progress(percent); }); },
                [say, part](const Result& sofar, int percent) {
                    if (part)
                        say([part, sofar, percent] { part(sofar, percent); });
                }};
            Outcome outcome = work(told);
            if (stop)
                return;
            if (!outcome.result) {
                say([failed, error = outcome.error] { failed(error); });
                return;
            }
            if (!cache.file.isEmpty()) {
                // Without it, made again next time.
                QDir().mkpath(QFileInfo(cache.file).absolutePath());
                storage::writeWhole(cache.file, cache.bytes(*outcome.result));
            }
            say([this, found, result = std::move(*outcome.result)] {
                emit progress(100);
                found(result, false);
            });
        });
    }
};

} // namespace jobs

#endif // BACKGROUNDJOB_H
