/*
 * Mounts a tmpfs of the given size over a QTemporaryDir and unmounts it on destruction, through
 * mount and umount. Each command runs with a ten-second limit and counts as done only when it
 * exits normally with code 0.
 */
#include "smallfilesystem.h"

#include <QProcess>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

} // namespace

SmallFileSystem::SmallFileSystem(const QString& size)
{
    mounted = folder.isValid()
              && run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                               QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder.path()});
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted)
        run(QStringLiteral("umount"), {folder.path()});
}

bool SmallFileSystem::makeReadOnly()
{
    return mounted && run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder.path()});
}
