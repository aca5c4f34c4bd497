#ifndef SYSTEMTRAY_H
#define SYSTEMTRAY_H

#include <QProcess>
#include <QString>

// A real system tray for tests (Xvfb has none): the trayer panel, a strip
// 100 x 24 pixels at the top right of the screen. The program is looked up
// when the object is made, so the PATH may change afterwards.
class SystemTray
{
public:
    SystemTray();
    ~SystemTray();

    bool isInstalled() const { return !program.isEmpty(); }
    // Starts the panel; true once it has taken the tray (in a test with
    // widgets: without them, as soon as it runs).
    bool start();
    // Ends the panel and waits until the tray is gone.
    void stop();

private:
    QString program;
    QProcess process;
};

#endif // SYSTEMTRAY_H
