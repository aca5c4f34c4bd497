#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace storage {

quint32 checksum(const QByteArray& bytes)
{
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

namespace {

// The learner's sentence for a failed write of `size` bytes to `path`.
QString writeFailure(const QString& path, qint64 size, const QString& systemError)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < size + 4096)
        return QCoreApplication::translate("storage",
                                           "The disk is full. Make room on it, or save the text on another disk.");
    return systemError;
}

} // namespace

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error, bool shared)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = writeFailure(path, bytes.size(), why);
        return false;
    };
    const QFileInfo target(path);
    // Made new with a name of its own (O_EXCL): nothing already there is
    // ever opened, whatever a link at `path` points to.
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX.new"));
    if (!temporary.open())
        return fail(temporary.errorString());
    if (target.isFile() && !target.isSymLink())
        temporary.setPermissions(QFile::permissions(path));
    else if (shared)
        temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther);
    // Unbuffered: a disk that is full says so at the write itself, not in a
    // flush whose failure a buffered file may not report.
    temporary.close();
    QFile out(temporary.fileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(out.errorString());
    if (out.write(bytes) != bytes.size() || !out.flush())
        return fail(out.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(out.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(out.errorString());
    // What is on the disk is what was meant, or the old file stays.
    QFile back(temporary.fileName());
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes)
        return fail(QCoreApplication::translate("storage", "What was written could not be read back."));
    back.close();
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    temporary.setAutoRemove(false);
#else
    QFile::remove(path);
    if (!temporary.rename(path))
        return fail(temporary.errorString());
    temporary.setAutoRemove(false);
#endif
    return true;
}

std::optional<QByteArray> readRegular(const QString& path, qint64 limit)
{
#ifdef Q_OS_UNIX
    // O_NONBLOCK: a FIFO put at the path opens at once (and is refused
    // below) instead of waiting for a writer; O_NOFOLLOW: a link is refused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit + 1);
#else
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
#endif
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace storage
