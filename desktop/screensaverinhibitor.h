#ifndef SCREENSAVERINHIBITOR_H
#define SCREENSAVERINHIBITOR_H

#include <QObject>
#include <QString>

namespace desktop {

// Keeps the screen on while a video plays: the desktop's screen saver
// (org.freedesktop.ScreenSaver on the session bus, which GNOME, KDE, Xfce
// and others offer) is asked not to start, and told when it may again.
// Nothing happens where no desktop offers it. GUI thread only.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    // On: the screen saver is held off (`reason` is shown by desktops that
    // list what holds it); off: it is let go.
    void setInhibited(bool on, const QString& reason = QString());
    bool isInhibited() const { return wanted; }

private:
    void release();

    bool wanted = false;
    uint cookie = 0;      // the desktop's token for the hold; 0: none held
    bool asking = false;  // an Inhibit call is on its way
};

} // namespace desktop

#endif // SCREENSAVERINHIBITOR_H
