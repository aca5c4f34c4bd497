// A jump answered at once: after a seek asked while playing, how long the
// sound from before the jump is still heard and how long until the new
// place is heard, from the recording of the sound server's null sink,
// beside mpv on the same file and server. Then the CPU time a loop costs
// at 1.0x and 0.7x, beside mpv's A-B loop.
//
// The file sounds 440 Hz for its first 15 s and 1320 Hz after: which tone
// is heard tells from which side of a jump it came.
//
// usage: bench_jump   (inside tools/headless.sh, which starts the sound
//                      server with the null sink the recording is made of)

#include "cputime.h"
#include "jumpsheard.h"
#include "media.h"
#include "soundrecorder.h"
#include "testmedia.h"
#include "timedrecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

extern "C" {
#include <libswscale/swscale.h>
}

#include <functional>

namespace {

// Targets alternate between after the change of tone at 15 s (20, 22, 24, 26: 1320 Hz) and before
// it (4, 6, 8, 10: 440 Hz). Every jump therefore crosses the change, and the tone heard shows from
// which side of the jump a sound came. The latest place reached, 26 s plus 1.2 s of play, stays
// inside the 30 s file, so the end is never met.
const QVector<double> targets{20.0, 4.0, 22.0, 6.0, 24.0, 8.0, 26.0, 10.0};
// Together with eight gaps of 1200 ms, a run takes 1.5 + 8 × 1.2 = 11.1 s of recording.
constexpr int settleMs = 1500; // playing before the first jump
constexpr int betweenMs = 1200;

// Runs the event loop for `ms` and ends it with a single-shot quit, so the player's timers and
// socket keep working in the meantime, which a sleep would stop.
void runFor(int ms)
{
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Jumps to each target in turn with `jump`, recording what is heard.
JumpsHeard jumpAround(const std::function<bool()>& start, const std::function<void(double)>& jump,
                      const std::function<void()>& end)
{
    // Recording starts before the player, so its first sound is captured; if either fails, an
    // empty JumpsHeard is returned. Each request time is taken on the recorder's clock just before
    // `jump` is called, so JumpsHeard::read can place it in the recording against the 15 s change
    // between 440 and 1320 Hz.
    TimedRecorder recorder;
    if (!recorder.start() || !start())
        return {};
    runFor(settleMs);
    QVector<int64_t> askedAt;
    for (double target : targets) {
        askedAt.append(TimedRecorder::nowMicroseconds());
        jump(target);
        runFor(betweenMs);
    }
    // The player stops before the recorder, so its last sound falls inside the recording.
    end();
    recorder.stop();
    return JumpsHeard::read(recorder, askedAt, targets, 15.0, 440, 1320);
}


// mpv, told what to do through its JSON socket.
class Mpv
{
public:
    // Starts mpv with a JSON socket in its own temporary folder and connects to that socket.
    // Commands are written one per line. Replies are never read. Destruction stops the process.
    explicit Mpv(const QString& executable)
        : program(executable)
    {
    }
    ~Mpv() { stop(); }

    bool start(const QStringList& arguments)
    {
        const QString socketPath = dir.filePath(QStringLiteral("mpv.sock"));
        process.start(program, QStringList{QStringLiteral("--input-ipc-server=") + socketPath} + arguments);
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        // Connecting is retried, about 40 times in 10 s at 200 ms per wait plus 50 ms of sleep,
        // because mpv creates the socket only after it has started.
        while (waited.elapsed() < 10000) {
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    void command(const QByteArray& json)
    {
        socket.write(json + '\n');
        socket.flush();
    }
    void stop()
    {
        socket.disconnectFromServer();
        // mpv is killed, not asked to quit, and then reaped.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private:
    QString program;
    QTemporaryDir dir;
    QProcess process;
    QLocalSocket socket;
};

// --no-config keeps any user settings out. `video` is --no-video or --vo=null. --ao=pulse sends
// the sound to the server whose null sink is being recorded.
QStringList mpvArguments(const QString& file, double speed, const QString& video)
{
    return {QStringLiteral("--no-config"), QStringLiteral("--no-terminal"), video, QStringLiteral("--ao=pulse"),
            QStringLiteral("--speed=%1").arg(speed), file};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!SoundRecorder::serverAvailable()) {
        out << "no PulseAudio server with a null sink: run inside tools/headless.sh\n";
        return 1;
    }
    TestMedia media;
    // A 30 s, 48 kHz sine at half amplitude: 440 Hz before 15 s, 1320 Hz after.
    const QStringList halves{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("aevalsrc='0.5*sin(2*PI*if(lt(t,15),440,1320)*t)':s=48000:d=30")};
    struct Case {
        QString what;
        QString file;
        QString mpvVideo;
    };
    // WAV has no video, so mpv gets --no-video. MP4 adds 320x240 video at 30 fps, and -shortest
    // ends the file with its shorter stream.
    const QList<Case> cases{
        {QStringLiteral("48 kHz PCM WAV"),
         media.make(QStringLiteral("halves.wav"), halves, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}),
         QStringLiteral("--no-video")},
        {QStringLiteral("H.264 + AAC in MP4"),
         media.make(QStringLiteral("halves.mp4"), TestMedia::testVideo(320, 240, 30.0) + halves,
                    {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                     QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")}),
         QStringLiteral("--vo=null")},
    };
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    out << targets.size() << " jumps across the change of tone, " << betweenMs << " ms apart\n";
    for (const Case& c : cases) {
        // An empty path means making the file failed; the media helper's last error is printed.
        if (c.file.isEmpty()) {
            out << media.lastError() << '\n';
            return 1;
        }
        for (double speed : {1.0, 0.7}) {
            out << c.what << " at " << speed << "x:\n";
            Media engine(nullptr, false);
            if (!engine.open(c.file))
                return 1;
            engine.setSpeed(speed);
            engine.setVolume(1.0, 1.0);
            const JumpsHeard ours = jumpAround(
                [&] {
                    engine.start();
                    return true;
                },
                [&](double target) { engine.seek(engine.startPosition() + static_cast<int64_t>(target * 1e6)); },
                [&] { engine.stop(); });
            out << "  engine: " << ours.summary() << '\n';
            if (mpv.isEmpty()) {
                out << "  mpv:    not measured, mpv is not installed (apt-get install mpv)\n";
                continue;
            }
            Mpv player(mpv);
            const JumpsHeard peer = jumpAround([&] { return player.start(mpvArguments(c.file, speed, c.mpvVideo)); },
                                               [&](double target) {
                                                   // mpv gets the same seconds as an exact absolute
                                                   // seek, e.g.
                                                   // {"command":["seek",20,"absolute+exact"]}.
                                                   player.command(QByteArrayLiteral("{\"command\":[\"seek\",")
                                                                  + QByteArray::number(target)
                                                                  + QByteArrayLiteral(",\"absolute+exact\"]}"));
                                               },
                                               [&] { player.stop(); });
            out << "  mpv:    " << peer.summary() << '\n';
        }
    }

    // CPU time of a loop of 3 s of the H.264 + AAC file played for 15 s.
    constexpr int loopMs = 15000;
    const QString looped = cases.last().file;
    out << "\nCPU time while looping 3 s of " << cases.last().what << " (320x240), " << loopMs / 1000
        << " s each, in ms of CPU per second:\n";
    for (double speed : {1.0, 0.7}) {
        const double before = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        {
            Media engine(nullptr, false);
            if (!engine.open(looped))
                return 1;
            // Loops from 3 s to 6 s after the start position, the same span as mpv's --start=3
            // --ab-loop-a=3 --ab-loop-b=6 below.
            engine.setMarkOutAt(engine.startPosition() + 6000000);
            engine.setMarkInAt(engine.startPosition() + 3000000);
            engine.setSpeed(speed);
            engine.start();
            runFor(loopMs);
            engine.stop();
        }
        // Read after the block has closed, so the engine's stop and teardown are in its CPU
        // figure.
        const double ours = (processCpuSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1000.0);
        out << "  " << speed << "x: engine " << qRound(ours * 1000);
        if (!mpv.isEmpty()) {
            const double childBefore = childrenCpuSeconds();
            QElapsedTimer mpvWall;
            mpvWall.start();
            {
                Mpv player(mpv);
                QStringList arguments = mpvArguments(looped, speed, QStringLiteral("--vo=null"));
                arguments << QStringLiteral("--start=3") << QStringLiteral("--ab-loop-a=3")
                          << QStringLiteral("--ab-loop-b=6");
                if (!player.start(arguments))
                    return 1;
                runFor(loopMs);
            }
            // Taken after the block, where ~Mpv has killed and reaped mpv, so RUSAGE_CHILDREN
            // holds its time. The wall time includes mpv's start-up and socket wait.
            const double peer = (childrenCpuSeconds() - childBefore) / (static_cast<double>(mpvWall.elapsed()) / 1000.0);
            out << ", mpv " << qRound(peer * 1000);
        }
        out << '\n';
    }
    out << "(the engine converts every picture to RGB for the window; mpv's --vo=null shows none)\n"
        << "reproduce: bash tools/headless.sh ./build/bench/bench_jump\n";
    return 0;
}
