#include "instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent)
{
}

QString InstanceChannel::name()
{
    // One per user (their home folder), none shared with other programs.
    const QByteArray user = QDir::homePath().toUtf8();
    return QStringLiteral("lenmoss-")
           + QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16));
}

bool InstanceChannel::listen()
{
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name())) {
        // A crashed instance's socket file: nobody holds the lock any more.
        QLocalServer::removeServer(name());
        if (!server->listen(name()))
            return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The whole message, then the sender closes.
            connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
                const QByteArray message = socket->readAll();
                if (message.size() > 1024 * 1024)
                    return; // no list of files is that long
                QStringList paths;
                for (const QByteArray& line : message.split('\n')) {
                    if (!line.isEmpty())
                        paths << QString::fromUtf8(line);
                }
                emit received(paths);
            });
        }
    });
    return true;
}

bool InstanceChannel::send(const QStringList& paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString& path : paths)
        message += path.toUtf8() + '\n';
    if (message.isEmpty())
        message = "\n"; // nothing to open: the window comes forward
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
