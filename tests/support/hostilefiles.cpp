/*
 * Test helpers that set up hostile file-system objects and read files back: a FIFO whose own
 * thread may release a waiting reader, a symbolic link over a file with known content, a
 * whole-file reader, and bit-flipped copies of bytes.
 */
#include "hostilefiles.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

WaitingFifo::WaitingFifo(const QString& fifoPath, int releaseMs)
    : path(fifoPath)
{
#ifdef Q_OS_UNIX
    // mkfifo fails when the path exists, so anything left there is removed first.
    QFile::remove(path);
    made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (!made)
        return;
    releaser = std::thread([this, releaseMs] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(releaseMs);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done)
            return;
        // Whoever waits in open() or read() gets junk and an end.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            releasedIt = true;
            const char junk[] = "junk";
            [[maybe_unused]] const auto written = ::write(fd, junk, sizeof junk);
            ::close(fd);
        }
    });
#else
    Q_UNUSED(releaseMs)
#endif
}

WaitingFifo::~WaitingFifo()
{
    // Set before the join so the thread leaves at its next 20 ms check instead of waiting out
    // releaseMs.
    done = true;
    if (releaser.joinable())
        releaser.join();
    QFile::remove(path);
}

namespace {
const QByteArray learnersNotes = "my notes, typed over an evening";
}

LinkToAFileOfTheLearners::LinkToAFileOfTheLearners(const QString& linkPath, const QString& victimPath)
    : link(linkPath)
    , victim(victimPath)
{
    QFile notes(victim);
    // QFile::link does not replace an existing path, so the old link goes first; the link is made
    // only once the notes are fully written.
    QFile::remove(link);
    made = notes.open(QIODevice::WriteOnly) && notes.write(learnersNotes) == learnersNotes.size();
    notes.close();
    made = made && QFile::link(victim, link);
}

bool LinkToAFileOfTheLearners::untouched() const
{
    return contentOf(victim) == learnersNotes && !QFileInfo(link).isSymLink();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> damagedCopies(const QByteArray& bytes, int count)
{
    QList<QByteArray> copies;
    if (bytes.isEmpty())
        return copies;
    const qsizetype places = std::min<qsizetype>(count, bytes.size());
    for (qsizetype i = 0; i < places; ++i) {
        // Positions spread evenly: for 10 bytes and a count of 4, `at` is 0, 2, 5 and 7, and bits
        // 0 to 3 are flipped; a count of zero or less gives no copies.
        const qsizetype at = i * bytes.size() / places;
        QByteArray copy = bytes;
        copy[at] = static_cast<char>(copy[at] ^ (1 << (i % 8)));
        copies.append(copy);
    }
    return copies;
}
