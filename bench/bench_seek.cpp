// Seek latency: milliseconds from a seek request to the first picture at
// the target shown, for 20 seeks over a 720p clip with a key frame every
// two seconds (so most seeks decode up to 49 pictures past a key frame).
//
// usage: bench_seek

#include "benchclip.h"
#include "media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TestMedia media;
    const QString clip = makeClip(media, 1280, 720, 10, false);
    if (clip.isEmpty())
        return 1;

    Media engine(nullptr, false);
    if (!engine.open(clip))
        return 1;
    engine.start();

    double wanted = -1.0;
    QEventLoop loop;
    QObject::connect(&engine, &Media::frameReady, &loop, [&](int id) {
        if (wanted >= 0.0 && engine.picture(id)->pts >= wanted - 0.001 && engine.picture(id)->pts < wanted + 0.1)
            loop.quit();
    });
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();

    QList<double> latencies;
    QRandomGenerator random(42);
    for (int i = 0; i < 20; ++i) {
        const double target = 0.04 * random.bounded(0, 225); // a picture between 0 and 9 s
        wanted = target;
        QElapsedTimer timer;
        timer.start();
        engine.seek(static_cast<int64_t>(target * 1e6));
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        latencies.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        wanted = -1.0;
    }
    engine.stop();
    std::sort(latencies.begin(), latencies.end());
    out << "clip: 10 s of 1280x720 H.264, key frame every 50 pictures; 20 seeks\n"
        << "seek latency, request to first picture at the target: median " << latencies[10]
        << " ms, worst " << latencies.last() << " ms\n"
        << "reproduce: ./build/bench/bench_seek\n";
    return 0;
}
