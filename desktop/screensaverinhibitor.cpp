#include "screensaverinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace desktop {

namespace {

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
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
    // Never waited for: a desktop slow to answer holds nothing up.
    asking = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        asking = false;
        const QDBusPendingReply<uint> reply = *answered;
        if (reply.isError())
            return; // no screen saver of that kind here
        cookie = reply.value();
        if (!wanted) // let go meanwhile
            release();
    });
}

void ScreenSaverInhibitor::release()
{
    if (cookie == 0)
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    cookie = 0;
    QDBusConnection::sessionBus().send(call);
}

} // namespace desktop
