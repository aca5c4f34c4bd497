/*
 * Spawns parec on the null sink's monitor with its stdout on a pipe. A reader thread appends each
 * chunk to the buffer and logs the total frame count with the steady-clock time it arrived.
 * start() spawns and waits for data. stop() ends the child, which closes the pipe and lets the
 * thread finish. playedAt() turns the log into play times.
 */
#include "timedrecorder.h"

#include <chrono>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TimedRecorder::~TimedRecorder()
{
    stop();
}

int64_t TimedRecorder::nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TimedRecorder::start(int rate)
{
    sampleRate = rate;
    const QByteArray rateOption = "--rate=" + QByteArray::number(rate);
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and the child closes the read end it
    // inherits.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Small pieces: each one's arrival tells its time closely.
    const char* argv[] = {"parec", "-d", "null.monitor", "--format=s16le", rateOption.constData(), "--channels=2",
                          "--raw", "--latency-msec=5", nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    pid = child;
    running = true;
    reader = std::thread([this, fd = fds[0]] { readLoop(fd); });
    // Recording runs once the first samples arrive.
    for (int i = 0; i < 500 && received == 0; ++i)
        ::usleep(10000);
    return received > 0;
}

void TimedRecorder::readLoop(int fd)
{
    char buffer[4096];
    int64_t frames = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const int64_t at = nowMicroseconds();
        std::lock_guard<std::mutex> lock(mutex);
        recorded.append(buffer, n);
        // Four bytes make one frame (two channels of 16 bits), counted from the start of the
        // recording.
        frames = recorded.size() / 4;
        arrivals.append({frames, at});
        received = frames;
    }
    ::close(fd);
}

void TimedRecorder::stop()
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    if (reader.joinable())
        reader.join();
    running = false;
}

QByteArray TimedRecorder::samples()
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

int64_t TimedRecorder::playedAt(int64_t frame) const
{
    int64_t best = INT64_MAX;
    for (const Arrival& arrival : arrivals) {
        if (arrival.frames <= frame)
            continue;
        // A piece ending at frame count F arrived at T, after its last sample played, so frame f
        // played (F − f)/rate seconds earlier. At 48000 Hz with F = 4800, f = 0 and T = 1000000 µs
        // this gives 900000 µs. The minimum over later pieces is the tightest bound; INT64_MAX
        // means no piece arrived after the frame.
        best = std::min(best, arrival.at - (arrival.frames - frame) * 1000000 / sampleRate);
    }
    return best;
}
