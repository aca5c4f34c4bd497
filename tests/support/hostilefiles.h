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

// A link put where the program keeps a cache, pointing to a file of the
// learner's: written through, it would destroy the file.
class LinkToAFileOfTheLearners
{
public:
    // `victim`: the learner's file, made here; `link`: where it is linked from.
    LinkToAFileOfTheLearners(const QString& link, const QString& victim);
    bool isMade() const { return made; }
    // The learner's file as it was, and no link at the place any more.
    bool untouched() const;

private:
    QString link;
    QString victim;
    bool made = false;
};

// What the file at `path` holds (empty when it cannot be read).
QByteArray contentOf(const QString& path);

// Copies of `bytes`, each with one bit flipped, at `count` places spread
// over the whole (every byte when there are fewer).
QList<QByteArray> damagedCopies(const QByteArray& bytes, int count);

#endif // HOSTILEFILES_H
