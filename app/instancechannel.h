#ifndef INSTANCECHANNEL_H
#define INSTANCECHANNEL_H

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// How a second start of the program hands its files to the one already
// running: the running one listens on a local socket of the user's, the
// second sends the paths (one per line, UTF-8) and exits.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // The socket's name, the same for every start of the same user.
    static QString name();
    // Starts listening; a socket left by a crashed instance is removed.
    bool listen();
    // Sends `paths` (may be none: the window only comes to the front) to
    // the running instance; false when none answers within `timeoutMs`.
    static bool send(const QStringList& paths, int timeoutMs = 3000);
    // send() again and again for up to `patienceMs`: a start that finds the
    // program running while it is still starting waits for it to listen.
    static bool sendWhileStarting(const QStringList& paths, int patienceMs = 15000);

    // No list of files is longer (a thousand long paths fit).
    static constexpr qsizetype longestMessage = 1024 * 1024;

signals:
    void received(const QStringList& paths);

private:
    void take(QLocalSocket* socket);

    QLocalServer* server = nullptr;
};

#endif // INSTANCECHANNEL_H
