#include "realtimepriority.h"

#include <QThread>

#if defined(Q_OS_LINUX)
#ifdef LENMOSS_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace realtimepriority {

namespace {
// For comparing, and for a machine where it does harm.
bool notWanted()
{
    return qEnvironmentVariable("LENMOSS_SOUND_PRIORITY") == QLatin1String("normal");
}
} // namespace

#if defined(Q_OS_LINUX)
namespace {

// Just above every program scheduled normally, under the sound server's
// own threads (RealtimeKit gives those 5).
constexpr int wantedPriority = 2;

// The threads raised now, for the CPU-limit signal to lower.
std::array<std::atomic<pid_t>, 16> raised{};

pid_t currentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The kernel sends SIGXCPU once a real-time thread has computed for the
// soft RLIMIT_RTTIME without waiting, and ends the program at the hard
// one: the raised threads go back to normal scheduling at the first.
void onCpuLimit(int)
{
    const sched_param normal{};
    for (std::atomic<pid_t>& thread : raised) {
        const pid_t id = thread.load();
        if (id != 0)
            sched_setscheduler(id, SCHED_OTHER, &normal);
    }
}

void remember(pid_t thread)
{
    static const bool handled = [] {
        struct sigaction action {};
        action.sa_handler = onCpuLimit;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(SIGXCPU, &action, nullptr) == 0;
    }();
    Q_UNUSED(handled);
    for (std::atomic<pid_t>& slot : raised) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, thread))
            return;
    }
}

void forget(pid_t thread)
{
    for (std::atomic<pid_t>& slot : raised) {
        pid_t mine = thread;
        slot.compare_exchange_strong(mine, 0);
    }
}

bool setRoundRobin(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

#ifdef LENMOSS_HAVE_DBUS
Outcome askRealtimeKit()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {false, QStringLiteral("no system bus for RealtimeKit")};
    QDBusInterface properties(QStringLiteral("org.freedesktop.RealtimeKit1"),
                              QStringLiteral("/org/freedesktop/RealtimeKit1"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    properties.setTimeout(2000);
    const auto property = [&properties](const char* name) -> qlonglong {
        const QDBusReply<QDBusVariant> reply = properties.call(
            QStringLiteral("Get"), QStringLiteral("org.freedesktop.RealtimeKit1"), QLatin1String(name));
        return reply.isValid() ? reply.value().variant().toLongLong() : -1;
    };
    const qlonglong maxPriority = property("MaxRealtimePriority");
    const qlonglong maxTimeUs = property("RTTimeUSecMax");
    if (maxPriority < 1 || maxTimeUs <= 0)
        return {false, QStringLiteral("RealtimeKit is not there")};
    // RealtimeKit grants only to a process that cannot run away with the
    // processor: its hard limit ends the program, the soft one (half of
    // it) lowers the thread first.
    rlimit limit{};
    limit.rlim_max = static_cast<rlim_t>(maxTimeUs);
    limit.rlim_cur = static_cast<rlim_t>(maxTimeUs / 2);
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
        return {false, QStringLiteral("cannot limit the real-time CPU time: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    QDBusInterface kit(QStringLiteral("org.freedesktop.RealtimeKit1"), QStringLiteral("/org/freedesktop/RealtimeKit1"),
                       QStringLiteral("org.freedesktop.RealtimeKit1"), bus);
    kit.setTimeout(2000);
    const QDBusMessage reply =
        kit.call(QStringLiteral("MakeThreadRealtime"), static_cast<qulonglong>(currentThreadId()),
                 static_cast<uint>(std::min<qlonglong>(wantedPriority, maxPriority)));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {false, QStringLiteral("RealtimeKit refused: %1").arg(reply.errorMessage())};
    return {true, QStringLiteral("by RealtimeKit")};
}
#endif

} // namespace

Outcome raiseCurrentThread()
{
    if (notWanted())
        return {false, QStringLiteral("not asked for (LENMOSS_SOUND_PRIORITY=normal)")};
    const pid_t thread = currentThreadId();
    // Remembered first: the limit may strike as soon as it is raised.
    remember(thread);
    if (setRoundRobin(wantedPriority))
        return {true, QStringLiteral("by the kernel")};
    const QString refused = QString::fromLocal8Bit(std::strerror(errno));
#ifdef LENMOSS_HAVE_DBUS
    const Outcome kit = askRealtimeKit();
    if (kit.granted)
        return kit;
    forget(thread);
    return {false, QStringLiteral("the kernel refused (%1), %2").arg(refused, kit.how)};
#else
    forget(thread);
    return {false, QStringLiteral("the kernel refused (%1)").arg(refused)};
#endif
}

void lower()
{
    const sched_param normal{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
    forget(currentThreadId());
}

#else

Outcome raiseCurrentThread()
{
    if (notWanted())
        return {false, QStringLiteral("not asked for (LENMOSS_SOUND_PRIORITY=normal)")};
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    return {true, QStringLiteral("time-critical thread priority")};
}

void lower()
{
    QThread::currentThread()->setPriority(QThread::NormalPriority);
}

#endif

} // namespace realtimepriority
