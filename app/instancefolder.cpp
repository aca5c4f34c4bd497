#include "instancefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace instancefolder {

namespace {

// "lenmoss-" and a hash of the home folder, one per home in the folder.
QString entryName(const QString& suffix)
{
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("lenmoss-")
           + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16)) + suffix;
}

#ifdef Q_OS_UNIX

// The longest folder whose socket's path still fits a sockaddr_un (with
// its terminating NUL).
bool socketFits(const QString& folder)
{
    const QByteArray socket = QFile::encodeName(folder + QLatin1Char('/') + entryName(QStringLiteral(".socket")));
    return static_cast<size_t>(socket.size()) < sizeof(sockaddr_un::sun_path);
}

// Why `folder` is not the user's own, or nothing when it is: looked at
// with lstat, so a link is never followed.
QString notOwn(const QString& folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("it cannot be read");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to user %1").arg(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("others may use it (mode %1)").arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
}

QString runtimeFolder(QStringList* why)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        *why << QStringLiteral("XDG_RUNTIME_DIR is not set");
        return {};
    }
    if (const QString reason = notOwn(runtime); !reason.isEmpty()) {
        *why << QStringLiteral("the runtime folder %1 is not used: %2").arg(runtime, reason);
        return {};
    }
    if (!socketFits(runtime)) {
        *why << QStringLiteral("the runtime folder %1 is too long a path for a socket").arg(runtime);
        return {};
    }
    return runtime;
}

// A folder of the program's own in the user's cache folder (in their home,
// where nobody else may write).
QString cacheFolder(QStringList* why)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        *why << QStringLiteral("there is no cache folder");
        return {};
    }
    const QString folder = QDir(cache).filePath(QStringLiteral("lenmoss-instance"));
    QDir().mkpath(cache);
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *why << QStringLiteral("%1 cannot be made").arg(folder);
        return {};
    }
    struct stat info {};
    // Ours, but opened to others (by hand, a umask): closed again.
    if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700);
    if (const QString reason = notOwn(folder); !reason.isEmpty()) {
        *why << QStringLiteral("%1 is not used: %2").arg(folder, reason);
        return {};
    }
    if (!socketFits(folder)) {
        *why << QStringLiteral("%1 is too long a path for a socket").arg(folder);
        return {};
    }
    return folder;
}

#endif // Q_OS_UNIX

} // namespace

QString path(QString* why)
{
#ifdef Q_OS_UNIX
    QStringList reasons;
    QString folder = runtimeFolder(&reasons);
    if (folder.isEmpty())
        folder = cacheFolder(&reasons);
    if (why)
        *why = reasons.join(QStringLiteral("; "));
    return folder;
#else
    // The user's own local application data; the socket is a pipe that
    // only the user may open (QLocalServer::UserAccessOption).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (why)
            *why = QStringLiteral("there is no folder for the user's own data");
        return {};
    }
    if (why)
        why->clear();
    return folder;
#endif
}

QString entry(const QString& suffix)
{
#ifdef Q_OS_WIN
    // A pipe's name, not a path: pipes have a namespace of their own.
    if (suffix == QLatin1String(".socket"))
        return entryName(suffix);
#endif
    const QString folder = path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + entryName(suffix);
}

bool clearForeign(const QString& entryPath)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(entryPath);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // The user's own, whatever it is, stays (a lock that cannot be made
    // is said when it is taken).
    if (!S_ISLNK(info.st_mode) && info.st_uid == ::geteuid())
        return true;
    const QString what = S_ISLNK(info.st_mode) ? QStringLiteral("a link") : QStringLiteral("user %1's").arg(info.st_uid);
    qCWarning(lcApp).noquote() << QDir::toNativeSeparators(entryPath) << "is" << what
                               << "and not this user's own: it is ignored and removed";
    if (S_ISDIR(info.st_mode))
        return ::rmdir(name.constData()) == 0;
    return ::unlink(name.constData()) == 0;
#else
    Q_UNUSED(entryPath)
    return true;
#endif
}

bool peerIsThisUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0)
        return false;
    return uid == ::geteuid();
#elif defined(Q_OS_WIN)
    // The process at the pipe's other end (the client's or the server's,
    // whichever is not this one), and whether its user is this one's.
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG client = 0;
    ULONG server = 0;
    GetNamedPipeClientProcessId(pipe, &client);
    GetNamedPipeServerProcessId(pipe, &server);
    const ULONG other = client == GetCurrentProcessId() ? server : client;
    const auto userOf = [](HANDLE process, QByteArray* sid) {
        HANDLE token = nullptr;
        if (!OpenProcessToken(process, TOKEN_QUERY, &token))
            return false;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        QByteArray buffer(static_cast<int>(size), '\0');
        const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
        CloseHandle(token);
        if (!ok)
            return false;
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.constData());
        *sid = QByteArray(static_cast<const char*>(user->User.Sid), static_cast<int>(GetLengthSid(user->User.Sid)));
        return true;
    };
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, other);
    if (!process)
        return false;
    QByteArray theirs;
    QByteArray ours;
    const bool known = userOf(process, &theirs) && userOf(GetCurrentProcess(), &ours);
    CloseHandle(process);
    return known && theirs == ours;
#else
    Q_UNUSED(descriptor)
    return true;
#endif
}

} // namespace instancefolder
