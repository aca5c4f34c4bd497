/*
 * Makes a throwaway system user when the test runs as root on Unix and removes it, with its
 * processes, on destruction. Each step shells out to a command-line tool through quietly(). The
 * constructor stops at the first failed check, leaving `reason` set and `made` false, and own()
 * and the destructor act only when `made` is true.
 */
#include "otheruser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// A tool's exit code, -1 when it did not end within ten seconds.
int quietly(const QString& tool, const QStringList& arguments)
{
    QProcess run;
    run.start(tool, arguments);
    // A crash or a ten-second timeout gives -1, so a caller that tests for 0 treats both as
    // failure.
    return run.waitForFinished(10000) && run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

} // namespace

OtherUser::OtherUser(const QString& name)
    : user(name)
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0) {
        reason = QStringLiteral("not root: no second user can be made");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty()) {
        reason = QStringLiteral("no useradd or runuser");
        return;
    }
    // One left by a test that was killed goes first.
    if (::getpwnam(qPrintable(user)))
        quietly(QStringLiteral("userdel"), {user});
    if (quietly(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"), user}) != 0) {
        reason = QStringLiteral("useradd %1 failed").arg(user);
        return;
    }
    // If this lookup fails, `made` is still set and uid() stays -1.
    if (const passwd* entry = ::getpwnam(qPrintable(user)))
        id = static_cast<int>(entry->pw_uid);
    made = true;
#else
    reason = QStringLiteral("users are made this way on Unix only");
#endif
}

OtherUser::~OtherUser()
{
    if (!made)
        return;
    // runuser's child outlives it: every process of the user goes first.
    quietly(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-u"), user});
    // pgrep exits with 1 when no process matches, so this polls for up to five seconds, processing
    // events, until the user has none left; userdel is tried only after that.
    const bool gone =
        QTest::qWaitFor([this] { return quietly(QStringLiteral("pgrep"), {QStringLiteral("-u"), user}) == 1; }, 5000);
    if (!gone || quietly(QStringLiteral("userdel"), {user}) != 0)
        qWarning("the test's user %s could not be removed", qPrintable(user));
}

bool OtherUser::own(const QString& path) const
{
    // -h changes a symbolic link itself rather than what it points to.
    return made && quietly(QStringLiteral("chown"), {QStringLiteral("-h"), user, path}) == 0;
}

void OtherUser::start(QProcess& process, const QString& program, const QStringList& arguments,
                      const QStringList& environment) const
{
    // This only starts the process, and the caller waits on it. env adds the NAME=value entries
    // before it runs `program`.
    process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), user, QStringLiteral("--"),
                                                         QStringLiteral("env")}
                                                 + environment + QStringList{program} + arguments);
}
