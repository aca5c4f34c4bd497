#include "screensaverinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <utility>

namespace desktop {

namespace {

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

void unInhibit(uint cookie)
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().send(call);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent)
    : QObject(parent)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    wanted = false;
    release();
}

void ScreenSaverInhibitor::setInhibited(bool on, const QString& reason)
{
    if (on == wanted)
        return;
    wanted = on;
    if (!on) {
        release();
        return;
    }
    if (asking || cookie != 0)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Lenmoss") << (reason.isEmpty() ? QStringLiteral("Playing a video") : reason);
    // Never waited for: a desktop slow to answer holds nothing up. The
    // answer may come after this object is gone (the window closed just
    // after asking): the hold it gives is let go then.
    asking = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    const QPointer<ScreenSaverInhibitor> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusPendingReply<uint> reply = *answered;
        if (self)
            self->asking = false;
        if (reply.isError())
            return; // no screen saver of that kind here
        if (!self) {
            unInhibit(reply.value());
            return;
        }
        self->cookie = reply.value();
        if (!self->wanted) // let go meanwhile
            self->release();
    });
}

void ScreenSaverInhibitor::release()
{
    if (cookie == 0)
        return;
    unInhibit(std::exchange(cookie, 0));
}

} // namespace desktop
