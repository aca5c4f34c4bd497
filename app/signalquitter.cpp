/*
 * Turns SIGTERM and SIGINT into an orderly quit of the event loop: the handler only writes a byte
 * into a socket pair, a notifier watching the read end wakes readSignal on the object's thread,
 * which takes the byte and calls quit. The destructor puts default handlers back before closing
 * the pair.
 */
#include "signalquitter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it only calls write, which is async-signal-safe; no Qt call is made
// here.
extern "C" void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
} // namespace
#endif

SignalQuitter::SignalQuitter(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    // When the pair cannot be made, no handler is installed and notifier stays null, so the
    // destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalQuitter::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

SignalQuitter::~SignalQuitter()
{
#ifdef Q_OS_UNIX
    if (!notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
#endif
}

void SignalQuitter::readSignal()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    // Takes the byte so the notifier does not fire again for the same signal.
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
#endif
    QCoreApplication::quit();
}
