#include "realtimepriority.h"

#include <QDir>
#include <QFile>
#include <QThread>

#if defined(Q_OS_LINUX)
#ifdef LENMOSS_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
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
    // Threads that have ended since leave their places.
    for (std::atomic<pid_t>& slot : raised) {
        pid_t gone = slot.load();
        if (gone != 0 && !QFile::exists(QStringLiteral("/proc/self/task/%1").arg(gone)))
            slot.compare_exchange_strong(gone, 0);
    }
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

bool setRoundRobin(pid_t thread, int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

// The threads of this process libpulse runs its main loops on.
QVector<pid_t> soundLibraryThreads()
{
    QVector<pid_t> threads;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "threaded-ml")
            threads.append(static_cast<pid_t>(task.toInt()));
    }
    return threads;
}

bool setRoundRobin(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

#ifdef LENMOSS_HAVE_DBUS
const QString kitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

QDBusMessage askBus(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kitService, kitPath, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().call(message, QDBus::Block, 2000);
}

// RealtimeKit's highest priority, with the process made fit for it; or
// why it cannot be asked (`problem`).
struct RealtimeKit {
    qlonglong maxPriority = 0;
    QString problem;
};

RealtimeKit prepareRealtimeKit()
{
    if (!QDBusConnection::systemBus().isConnected())
        return {0, QStringLiteral("no system bus for RealtimeKit")};
    const auto property = [](const char* name) -> qlonglong {
        const QDBusReply<QDBusVariant> reply =
            askBus(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {kitService, QLatin1String(name)});
        return reply.isValid() ? reply.value().variant().toLongLong() : -1;
    };
    const qlonglong maxPriority = property("MaxRealtimePriority");
    const qlonglong maxTimeUs = property("RTTimeUSecMax");
    if (maxPriority < 1 || maxTimeUs <= 0)
        return {0, QStringLiteral("RealtimeKit is not there")};
    // RealtimeKit grants only to a process that cannot run away with the
    // processor: its hard limit ends the program, the soft one (half of
    // it) lowers the thread first.
    rlimit limit{};
    limit.rlim_max = static_cast<rlim_t>(maxTimeUs);
    limit.rlim_cur = static_cast<rlim_t>(maxTimeUs / 2);
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
        return {0, QStringLiteral("cannot limit the real-time CPU time: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)))};
    return {maxPriority, QString()};
}

Outcome askRealtimeKit(pid_t thread)
{
    // Asked once: every start of playing runs a new sound thread.
    static const RealtimeKit kit = prepareRealtimeKit();
    if (!kit.problem.isEmpty())
        return {false, kit.problem};
    const QDBusMessage reply =
        askBus(kitService, QStringLiteral("MakeThreadRealtime"),
               {static_cast<qulonglong>(thread),
                static_cast<uint>(std::min<qlonglong>(wantedPriority, kit.maxPriority))});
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
    const Outcome kit = askRealtimeKit(thread);
    if (kit.granted)
        return kit;
    forget(thread);
    return {false, QStringLiteral("the kernel refused (%1), %2").arg(refused, kit.how)};
#else
    forget(thread);
    return {false, QStringLiteral("the kernel refused (%1)").arg(refused)};
#endif
}

Outcome raiseOutputThreads()
{
    if (notWanted())
        return {false, QStringLiteral("not asked for (LENMOSS_SOUND_PRIORITY=normal)")};
    const QVector<pid_t> threads = soundLibraryThreads();
    if (threads.isEmpty())
        return {false, QStringLiteral("no sound library thread")};
    Outcome outcome{true, QString()};
    QStringList hows;
    for (pid_t thread : threads) {
        if ((sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK) == SCHED_RR)
            continue; // raised at an earlier start
        remember(thread);
        if (setRoundRobin(thread, wantedPriority)) {
            hows << QStringLiteral("by the kernel");
            continue;
        }
#ifdef LENMOSS_HAVE_DBUS
        const Outcome kit = askRealtimeKit(thread);
#else
        const Outcome kit{false,
                          QStringLiteral("the kernel refused (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};
#endif
        if (!kit.granted)
            forget(thread);
        outcome.granted = outcome.granted && kit.granted;
        hows << kit.how;
    }
    hows.removeDuplicates();
    outcome.how = hows.isEmpty() ? QStringLiteral("raised before") : hows.join(QStringLiteral(", "));
    return outcome;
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

Outcome raiseOutputThreads()
{
    return {false, QStringLiteral("left to the sound system here")};
}

#endif

} // namespace realtimepriority
