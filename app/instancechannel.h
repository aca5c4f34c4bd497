#ifndef INSTANCECHANNEL_H
#define INSTANCECHANNEL_H

#include <QObject>
#include <QStringList>
#include <QThread>

// How a second start of the program hands its files to the one already
// running: the running one listens on a local socket in a folder of the
// user's own (instancefolder), the second sends the paths (one per line,
// UTF-8, then an empty line), the first answers "ok" and the second exits.
// Both ends talk only to a process of the same user.
//
// Threads: listen() starts a thread of the channel's own that owns the
// server and every client. The peer check, the bounds, the deadlines and
// the reading never run on the window's thread; what reaches it is a list
// of paths, by the queued signal received(), at most one every
// `deliveredEveryMs` however many hand-overs come. send() and
// sendWhileStarting() block the caller (main(), before any window).
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket's name, the same for every start of the same user; empty
    // when the user has no folder of their own for it.
    static QString name();
    // Starts listening; a socket left by a crashed instance is removed.
    bool listen();

    enum class Sent {
        Delivered,     // the running instance took the files
        NobodyListens, // no socket, or nobody behind it (yet)
        Refused,       // another user's listener, or one that did not answer as ours does
    };
    // Sends `paths` (may be none: the window only comes to the front) to
    // the running instance, each step within `timeoutMs`.
    static Sent send(const QStringList& paths, int timeoutMs = 2000);
    // send() again and again for up to `patienceMs` while nobody listens:
    // a start that finds the program running while it is still starting
    // waits for it to listen. A listener that is not ours, or does not
    // answer, is given up at once.
    static bool sendWhileStarting(const QStringList& paths, int patienceMs = 15000);

    // No list of files is longer (a thousand long paths fit).
    static constexpr qsizetype longestMessage = 1024 * 1024;
    // No path is longer (PATH_MAX): a longer line is no file's name.
    static constexpr qsizetype longestName = 4096;
    // A client has this long to say all it has to say.
    static constexpr int clientDeadlineMs = 2000;
    // Clients talking at once; more are turned away as they come.
    static constexpr int mostClients = 32;
    static constexpr int deliveredEveryMs = 250;
    // Paths waiting for the window; past this the oldest are dropped (the
    // window would only have opened the last recording named anyway).
    static constexpr int mostWaiting = 250;

signals:
    void received(const QStringList& paths);

private:
    class Listener;

    QThread thread;
    Listener* listener = nullptr;
};

#endif // INSTANCECHANNEL_H
