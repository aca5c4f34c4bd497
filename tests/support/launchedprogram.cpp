/*
 * Starts the program under test, or /bin/sh wrapping it, as owned QProcess objects with an
 * environment of the test's. LC_ALL is set to the given locale, and XDG_CONFIG_HOME and
 * XDG_DATA_HOME point under the home folder, which is also the working directory. Every started
 * process goes into `processes`. killAll, which the destructor also runs, kills those still
 * running and deletes all of them. The static helpers run xdotool to find and drive windows,
 * waiting up to ten seconds each.
 */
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
    // Each running process is killed and waited on for up to 5 s before it is deleted; the list is
    // then cleared so a later killAll or the destructor does not delete them again.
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
    return run(executable, locale, extraEnvironment, arguments);
}

QProcess* LaunchedProgram::run(const QString& program, const QString& locale, const QStringList& extraEnvironment,
                               const QStringList& arguments)
{
    auto* process = new QProcess;
    processes.append(process);
    QStringList environment = QProcess::systemEnvironment();
    // Locale and platform variables and the two XDG folders are dropped from the inherited
    // environment so the entries added below are their only values; QT_QPA_PLATFORM stays unset
    // unless extraEnvironment gives it.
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
    // start() returns at once; the caller waits on the process.
    process->start(program, arguments);
    return process;
}

QProcess* LaunchedProgram::startWithByteArguments(const QString& locale, const QList<QByteArray>& arguments)
{
    // QProcess takes text; the shell's printf turns octal escapes back into
    // the bytes, each argument as one word (an x on each side keeps a
    // leading "-" from printf and a trailing newline from the shell).
    QStringList escaped{QStringLiteral("-c"),
                        QStringLiteral("program=$1; shift; count=$#; for a do b=$(printf \"x${a}x\"); b=${b#x}; "
                                       "set -- \"$@\" \"${b%x}\"; done; shift $count; exec \"$program\" \"$@\""),
                        QStringLiteral("sh"), executable};
    for (const QByteArray& argument : arguments) {
        QString word;
        for (const char c : argument) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7f || c == '\\' || c == '%')
                word += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
            else
                word += QLatin1Char(c);
        }
        escaped << word;
    }
    // Under sh -c, "sh" is $0 and the executable $1, the script's `program`; the escaped words
    // follow.
    return run(QStringLiteral("/bin/sh"), locale, {}, escaped);
}

QStringList LaunchedProgram::windows(const QString& prefix)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                   QLatin1Char('^') + prefix, QStringLiteral("getwindowname"), QStringLiteral("%@")});
    // On a timeout the single title "xdotool hangs" is returned so a comparison's message shows
    // it; the prefix is anchored with ^ and read as a regular expression.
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
    // value(0) gives an empty string when nothing matched.
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

bool LaunchedProgram::xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A crash, a nonzero exit code or a timeout all count as failure.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
