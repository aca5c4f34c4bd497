// Video decoding and RGB conversion throughput through the engine's own
// threads (demultiplexer, decoder, picture queue), against
// `ffmpeg -threads 1 -i clip -pix_fmt rgb24 -f null -` on the same clip.
//
// usage: bench_decode

#include "benchclip.h"
#include "media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QTextStream>


extern "C" {
#include <libswscale/swscale.h>
}

// Takes pictures off the queue as fast as they come, in place of the
// refresh timer, and counts them until the end of the file loops back.
class DecodeBench
{
public:
    static double secondsFor(const QString& clip, int frames)
    {
        Media media(nullptr, false);
        if (!media.open(clip))
            return -1.0;
        QElapsedTimer timer;
        timer.start();
        media.start();
        media.refreshTimer->stop();
        int shown = 0;
        while (shown < frames) {
            if (media.pictureQueue.dropStale() == 0) {
                QThread::usleep(200);
                continue;
            }
            media.pictureQueue.pop();
            ++shown;
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        media.stop();
        return seconds;
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TestMedia media;
    const int seconds = 10;
    const QString clip = makeClip(media, 1920, 1080, seconds, false);
    if (clip.isEmpty())
        return 1;
    const int frames = seconds * 25;

    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
                                            QStringLiteral("1"), QStringLiteral("-i"), clip, QStringLiteral("-pix_fmt"),
                                            QStringLiteral("rgb24"), QStringLiteral("-f"), QStringLiteral("null"),
                                            QStringLiteral("-")});
    ffmpeg.waitForFinished(-1);
    const double peer = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double ours = DecodeBench::secondsFor(clip, frames);

    out << "clip: 10 s of 1920x1080 H.264 at 25 fps (" << frames << " pictures)\n"
        << "engine (decode + RGB24 into the picture queue): " << ours << " s, " << frames / ours << " pictures/s\n"
        << "ffmpeg -threads 1 -pix_fmt rgb24 -f null:       " << peer << " s, " << frames / peer << " pictures/s\n"
        << "throughput ratio (ffmpeg time / engine time):   " << peer / ours << "\n"
        << "reproduce: ./build/bench/bench_decode\n";
    return 0;
}
