#include "launchedprogram.h"

#include <QDir>

LaunchedProgram::LaunchedProgram(const QString& program, const QString& folder)
    : executable(program)
    , home(folder)
{
}

LaunchedProgram::~LaunchedProgram()
{
    killAll();
}

void LaunchedProgram::killAll()
{
    for (QProcess* process : std::as_const(processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
    processes.clear();
}

QString LaunchedProgram::dataFolder() const
{
    return QDir(home).filePath(QStringLiteral("data"));
}

QProcess* LaunchedProgram::start(const QString& locale, const QStringList& extraEnvironment,
                                 const QStringList& arguments)
{
    auto* process = new QProcess;
    processes.append(process);
    QStringList environment = QProcess::systemEnvironment();
    environment.removeIf([](const QString& entry) {
        return entry.startsWith(QLatin1String("LC_")) || entry.startsWith(QLatin1String("LANG="))
               || entry.startsWith(QLatin1String("LANGUAGE=")) || entry.startsWith(QLatin1String("QT_QPA_PLATFORM="))
               || entry.startsWith(QLatin1String("XDG_CONFIG_HOME=")) || entry.startsWith(QLatin1String("XDG_DATA_HOME="));
    });
    // The program's settings and data go to folders of the test's, not the user's.
    environment << QStringLiteral("LC_ALL=") + locale
                << QStringLiteral("XDG_CONFIG_HOME=") + QDir(home).filePath(QStringLiteral("config"))
                << QStringLiteral("XDG_DATA_HOME=") + dataFolder() << extraEnvironment;
    process->setEnvironment(environment);
    process->setWorkingDirectory(home);
    process->start(executable, arguments);
    return process;
}

QStringList LaunchedProgram::windows(const QString& prefix)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                   QLatin1Char('^') + prefix, QStringLiteral("getwindowname"), QStringLiteral("%@")});
    if (!xdotool.waitForFinished(10000))
        return {QStringLiteral("xdotool hangs")};
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString LaunchedProgram::windowId(const QString& pattern)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
    if (!xdotool.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

bool LaunchedProgram::xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
