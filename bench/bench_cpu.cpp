// CPU time per second of real-time playback of a 720p clip with sound,
// beside ffmpeg decoding the same clip in real time (-re) to RGB24.
//
// usage: bench_cpu   (inside tools/headless.sh, so that the sound has a server to go to)

#include "benchclip.h"
#include "media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

extern "C" {
#include <libswscale/swscale.h>
}

#include <sys/resource.h>

namespace {

// Returns the user plus system CPU time of `who` in seconds. RUSAGE_SELF covers this process with
// all its threads, and RUSAGE_CHILDREN covers ended, waited-for children. Whole seconds and
// microseconds are summed apart, e.g. 1 s 600000 µs user and 0 s 500000 µs system give 1 + 1.1 =
// 2.1 s.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TestMedia media;
    const int seconds = 10;
    const QString clip = makeClip(media, 1280, 720, seconds, true);
    if (clip.isEmpty())
        return 1;

    // Read after the clip is made, so making it is not counted.
    const double before = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    {
        // The engine lives only in this block, so it is destroyed before the CPU reading below and
        // its teardown counts towards its figure.
        Media engine(nullptr, false);
        if (!engine.open(clip))
            return 1;
        engine.start();
        // Playback stops after 9 s, before the 10 s clip can end.
        QTimer::singleShot((seconds - 1) * 1000, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        engine.stop();
    }
    // CPU seconds over wall seconds, e.g. 1.8 s of CPU in 9.05 s is about 0.199, printed as 199 ms
    // per second.
    const double ours = (cpuSeconds(RUSAGE_SELF) - before) / (static_cast<double>(wall.elapsed()) / 1000.0);

    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-re"),
                                            QStringLiteral("-i"), clip, QStringLiteral("-pix_fmt"),
                                            QStringLiteral("rgb24"), QStringLiteral("-f"), QStringLiteral("null"),
                                            QStringLiteral("-")});
    ffmpeg.waitForFinished(-1);
    // Divided by the clip's length, not a measured wall time, because -re makes ffmpeg read at
    // real-time speed; waitForFinished has reaped the child, so RUSAGE_CHILDREN now includes it.
    const double peer = (cpuSeconds(RUSAGE_CHILDREN) - childBefore) / seconds;

    // The clip's description is written out here by hand and must follow the arguments given to
    // makeClip.
    out << "clip: 10 s of 1280x720 H.264 at 25 fps with AAC sound\n"
        << "engine, playing in real time:       " << ours * 1000 << " ms CPU per second\n"
        << "ffmpeg -re to rgb24 (no sound out): " << peer * 1000 << " ms CPU per second\n"
        << "reproduce: bash tools/headless.sh ./build/bench/bench_cpu\n";
    return 0;
}
