#ifndef HOSTILEFILES_H
#define HOSTILEFILES_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <thread>

// A FIFO put where the program expects a file. Nothing writes to it, so a
// reader that opens it without care waits for ever: after `releaseMs` a
// thread of this object opens it for writing and hands over junk, so the
// test ends, and released() says that the program had been waiting.
class WaitingFifo
{
public:
    explicit WaitingFifo(const QString& path, int releaseMs = 5000);
    ~WaitingFifo();
    WaitingFifo(const WaitingFifo&) = delete;
    WaitingFifo& operator=(const WaitingFifo&) = delete;

    bool isMade() const { return made; }
    bool released() const { return releasedIt; }

private:
    QString path;
    bool made = false;
    std::atomic<bool> done{false};
    std::atomic<bool> releasedIt{false};
    std::thread releaser;
};

// Copies of `bytes`, each with one bit flipped, at `count` places spread
// over the whole (every byte when there are fewer).
QList<QByteArray> damagedCopies(const QByteArray& bytes, int count);

#endif // HOSTILEFILES_H
