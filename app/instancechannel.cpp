#include "instancechannel.h"

#include "instancefolder.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {

const QByteArray answer = "ok\n";

// The paths of a whole message (its lines up to the empty one that ends
// it), or nothing when a line is longer than any path can be.
std::optional<QStringList> pathsOf(const QByteArray& message)
{
    QStringList paths;
    for (const QByteArray& line : message.split('\n')) {
        if (line.size() > InstanceChannel::longestName)
            return std::nullopt;
        if (!line.isEmpty())
            paths << QString::fromUtf8(line);
    }
    return paths;
}

} // namespace

// Lives on the channel's thread: every member is touched there alone.
class InstanceChannel::Listener : public QObject
{
public:
    explicit Listener(InstanceChannel* owner)
        : channel(owner)
    {
        delivery.setSingleShot(true);
        connect(&delivery, &QTimer::timeout, this, &Listener::deliver);
        sinceDelivered.start();
    }

    bool listen(const QString& name)
    {
        server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        server->setMaxPendingConnections(mostClients);
        if (!server->listen(name)) {
            // A crashed instance's socket file: nobody holds the lock any more.
            QLocalServer::removeServer(name);
            if (!server->listen(name))
                return false;
        }
        connect(server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server->nextPendingConnection())
                take(socket);
        });
        return true;
    }

private:
    void take(QLocalSocket* socket)
    {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (clients >= mostClients || !instancefolder::peerIsThisUser(socket->socketDescriptor())) {
            if (clients < mostClients && refusedSaid++ < 3)
                qCWarning(lcApp) << "A process of another user connected to the instance socket: turned away";
            socket->abort();
            return;
        }
        ++clients;
        connect(socket, &QObject::destroyed, this, [this] { --clients; });
        // Read as it comes, never more than a list of files can be: a
        // sender of anything longer, or one that stalls, is cut off.
        struct Message {
            QByteArray bytes;
            bool taken = false;
        };
        auto message = std::make_shared<Message>();
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket, message] {
            message->taken = true; // what came before the deadline is not a message
            socket->abort();
        });
        deadline->start(clientDeadlineMs);
        const auto readSome = [this, socket, message, deadline](bool closing) {
            if (message->taken)
                return;
            QByteArray& bytes = message->bytes;
            bytes.append(socket->read(longestMessage + 1 - bytes.size()));
            if (bytes.size() > longestMessage) {
                message->taken = true;
                bytes.clear();
                socket->abort();
                return;
            }
            // Ended by an empty line (nothing named: the empty line alone),
            // or by a sender that closes without one.
            const bool whole = bytes.startsWith('\n') || bytes.contains("\n\n");
            if (!whole && !(closing && !bytes.isEmpty()))
                return;
            message->taken = true;
            const std::optional<QStringList> paths = pathsOf(bytes);
            bytes.clear();
            if (!paths) {
                socket->abort();
                return;
            }
            deadline->stop();
            if (!closing) {
                socket->write(answer);
                socket->disconnectFromServer();
            }
            queue(*paths);
        };
        connect(socket, &QLocalSocket::readyRead, this, [readSome] { readSome(false); });
        connect(socket, &QLocalSocket::readChannelFinished, this, [readSome] { readSome(true); });
    }

    // Hand-overs in a burst reach the window as one list, at most one
    // every deliveredEveryMs.
    void queue(const QStringList& paths)
    {
        waiting += paths;
        if (waiting.size() > mostWaiting)
            waiting.erase(waiting.begin(), waiting.begin() + (waiting.size() - mostWaiting));
        handedOver = true;
        if (!delivery.isActive())
            delivery.start(std::max<qint64>(0, deliveredEveryMs - sinceDelivered.elapsed()));
    }

    void deliver()
    {
        if (!handedOver)
            return;
        const QStringList paths = std::exchange(waiting, {});
        handedOver = false;
        sinceDelivered.restart();
        // Emitted on the window's thread, from its event loop: a hand-over
        // that comes while the window is still being built waits for it.
        QMetaObject::invokeMethod(
            channel, [target = channel, paths] { emit target->received(paths); }, Qt::QueuedConnection);
    }

    InstanceChannel* channel;
    QLocalServer* server = nullptr;
    int clients = 0;
    int refusedSaid = 0;
    QStringList waiting;
    bool handedOver = false; // even with no paths: the window comes forward
    QTimer delivery{this}; // a child: it moves to the channel's thread with its listener
    QElapsedTimer sinceDelivered;
};

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent)
{
    thread.setObjectName(QStringLiteral("lenmoss instance channel"));
}

InstanceChannel::~InstanceChannel()
{
    thread.quit();
    thread.wait();
}

QString InstanceChannel::name()
{
    return instancefolder::entry(QStringLiteral(".socket"));
}

bool InstanceChannel::listen()
{
    const QString socketName = name();
    if (socketName.isEmpty() || listener)
        return false;
    instancefolder::clearForeign(socketName);
    // Made and listening before it has a thread of its own, then moved
    // there with its server: nothing is handed between running threads.
    auto* made = new Listener(this);
    if (!made->listen(socketName)) {
        delete made;
        qCWarning(lcApp).noquote() << "Cannot listen on" << socketName << "for later starts";
        return false;
    }
    listener = made;
    listener->moveToThread(&thread);
    connect(&thread, &QThread::finished, listener, &QObject::deleteLater);
    thread.start();
    return true;
}

bool InstanceChannel::sendWhileStarting(const QStringList& paths, int patienceMs)
{
    // The first start may still be on its way to listening: asked again
    // until it answers, so that no file named is dropped.
    QElapsedTimer waited;
    waited.start();
    do {
        switch (send(paths)) {
        case Sent::Delivered:
            return true;
        case Sent::Refused:
            return false;
        case Sent::NobodyListens:
            break;
        }
        QThread::msleep(100);
    } while (waited.elapsed() < patienceMs);
    return false;
}

InstanceChannel::Sent InstanceChannel::send(const QStringList& paths, int timeoutMs)
{
    const QString socketName = name();
    if (socketName.isEmpty())
        return Sent::NobodyListens;
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return Sent::NobodyListens;
    // Never to a listener of another user's, whoever put it there.
    if (!instancefolder::peerIsThisUser(socket.socketDescriptor())) {
        qCWarning(lcApp).noquote() << "The instance socket" << socketName
                                   << "is another user's: nothing is handed to it";
        return Sent::Refused;
    }
    QByteArray message;
    for (const QString& path : paths)
        message += path.toUtf8() + '\n';
    message += '\n'; // the end (alone: nothing to open, the window comes forward)
    socket.write(message);
    QElapsedTimer waited;
    waited.start();
    while (socket.bytesToWrite() > 0 && waited.elapsed() < timeoutMs)
        socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, timeoutMs - waited.elapsed())));
    // Taken only when it says so: a listener that never reads, or answers
    // anything else, has not opened the files.
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < answer.size() && waited.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() == 0
            && !socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, timeoutMs - waited.elapsed()))))
            break;
        reply += socket.read(answer.size() - reply.size());
    }
    socket.abort();
    if (reply != answer) {
        qCWarning(lcApp).noquote() << "The running instance did not take the files"
                                   << (reply.isEmpty() ? "(no answer)" : "(a wrong answer)");
        return Sent::Refused;
    }
    return Sent::Delivered;
}
