#ifndef LAUNCHEDPROGRAM_H
#define LAUNCHEDPROGRAM_H

#include <QList>
#include <QProcess>
#include <QStringList>

// The real program, started as a learner starts it, but with its settings
// and data in folders under `home` (a folder of the test's) and its working
// directory there, away from the program's data. Processes still running
// are killed when this goes.
class LaunchedProgram
{
public:
    LaunchedProgram(const QString& executable, const QString& home);
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    // `locale` as LC_ALL; `extraEnvironment` as NAME=value entries;
    // `arguments` on the command line.
    QProcess* start(const QString& locale, const QStringList& extraEnvironment = {},
                    const QStringList& arguments = {});
    // As start(), with arguments given as bytes: names that are not UTF-8,
    // as a learner's older files can have, reach the program as they are.
    QProcess* startWithByteArguments(const QString& locale, const QList<QByteArray>& arguments);
    // The folder it is started in (its working directory).
    QString folder() const { return home; }
    void killAll();
    // Where the started program keeps the learner's data (XDG_DATA_HOME).
    QString dataFolder() const;

    // Titles of the visible windows whose title starts with `prefix`.
    static QStringList windows(const QString& prefix);
    // The X window id of the first visible window whose title matches the
    // regular expression `pattern`; empty when there is none.
    static QString windowId(const QString& pattern);
    // Runs xdotool with `arguments`; true when it succeeded.
    static bool xdotool(const QStringList& arguments);

private:
    QProcess* run(const QString& program, const QString& locale, const QStringList& extraEnvironment,
                  const QStringList& arguments);

    QString executable;
    QString home;
    QList<QProcess*> processes;
};

#endif // LAUNCHEDPROGRAM_H
