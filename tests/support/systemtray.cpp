/*
 * Gives tests a system tray by running the trayer panel as a child process. Where a QApplication
 * exists, it also waits for Qt to see the tray appear or vanish. stop() returns at once when
 * nothing runs, so the destructor may follow an explicit stop().
 */
#include "systemtray.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTest>

SystemTray::SystemTray()
    : program(QStandardPaths::findExecutable(QStringLiteral("trayer")))
{
}

SystemTray::~SystemTray()
{
    stop();
}

bool SystemTray::start()
{
    if (program.isEmpty())
        return false;
    process.start(program, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                            QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--height"),
                            QStringLiteral("24")});
    if (!process.waitForStarted(5000))
        return false;
    // QSystemTrayIcon belongs to Qt Widgets, so the tray can be polled only with a QApplication;
    // otherwise success means only that the process started.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true; // a test without widgets cannot ask; it waits for the icon itself
    return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000);
}

void SystemTray::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())
        && !QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 5000))
        qWarning("the system tray is still there after its panel ended");
}
