#ifndef JOURNALWRITER_H
#define JOURNALWRITER_H

#include <QByteArray>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace recovery {

// Writes and removes journal files on a thread of its own, so that the
// disk (and its flush to the platter) never holds up a keystroke. Work is
// done in the order given; a write waiting behind another write of the
// same file is replaced by the newer one. Each write goes through a save
// file: a file cut short by a crash never replaces a whole one.
class JournalWriter : public QThread
{
    Q_OBJECT

public:
    // `done` runs on this thread after each write or removal, with an
    // empty reason on success.
    explicit JournalWriter(std::function<void(const QString& path, const QString& reason)> done);
    ~JournalWriter() override;

    void write(const QString& path, const QByteArray& bytes);
    void remove(const QString& path);
    // Blocks until everything given so far is done.
    void waitUntilIdle();

protected:
    void run() override;

private:
    struct Job
    {
        QString path;
        QByteArray bytes;
        bool removal = false;
    };
    void enqueue(Job job);

    std::function<void(const QString&, const QString&)> done;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
};

} // namespace recovery

#endif // JOURNALWRITER_H
