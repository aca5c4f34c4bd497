#include "instancechannel.h"

#include "startup.h"

#include <QLocalServer>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <memory>

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent)
{
}

QString InstanceChannel::name()
{
    // In the user's own runtime folder, one per home folder there.
    return startup::instancePath(QStringLiteral(".socket"));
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
        while (QLocalSocket* socket = server->nextPendingConnection())
            take(socket);
    });
    return true;
}

void InstanceChannel::take(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Read as it comes, never more than a list of files can be: a sender
    // of anything longer is cut off before it is buffered.
    auto message = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [socket, message] {
        message->append(socket->read(longestMessage + 1 - message->size()));
        if (message->size() > longestMessage) {
            message->clear();
            socket->abort();
        }
    });
    // The whole message, then the sender closes.
    connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket, message] {
        message->append(socket->read(longestMessage + 1 - message->size()));
        if (message->isEmpty() || message->size() > longestMessage)
            return;
        QStringList paths;
        for (const QByteArray& line : message->split('\n')) {
            if (!line.isEmpty())
                paths << QString::fromUtf8(line);
        }
        message->clear();
        emit received(paths);
    });
}

bool InstanceChannel::sendWhileStarting(const QStringList& paths, int patienceMs)
{
    // The first start may still be on its way to listening: asked again
    // until it answers, so that no file named is dropped.
    QElapsedTimer waited;
    waited.start();
    do {
        if (send(paths, 1000))
            return true;
        QThread::msleep(100);
    } while (waited.elapsed() < patienceMs);
    return false;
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
