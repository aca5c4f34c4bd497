// The waveform's outline of an hour of sound, in MP3 and in AAC: the CPU
// and wall time it takes, beside `ffmpeg -vn -f null -` decoding the same
// file in the same run (the floor: the sound must be decoded), and the
// memory the outline takes. Then the strip drawing that outline 1920 px
// wide, at the whole hour, a minute and a second across.
//
// usage: bench_peaks [minutes]   (an hour by default; needs ffmpeg; run it
//                                 with tools/headless.sh or QT_QPA_PLATFORM=offscreen)

#include "peaks.h"
#include "cputime.h"
#include "testmedia.h"
#include "waveformview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    QTextStream out(stdout);
    const int minutes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;
    TestMedia media;
    // Speech-like: a voice of moving pitch in syllable-like swells and pauses.
    const QString sound =
        QStringLiteral("aevalsrc='0.5*sin(2*PI*(180+40*sin(2*PI*0.3*t))*t)*(0.5+0.5*sin(2*PI*3*t))*gt(sin(2*PI*0.2*t),-0.3)"
                       "|0.5*sin(2*PI*(180+40*sin(2*PI*0.3*t))*t)*(0.5+0.5*sin(2*PI*3*t))*gt(sin(2*PI*0.2*t),-0.3)'"
                       ":s=44100:d=%1")
            .arg(60);
    // A minute, repeated: an hour of it is made in the time the coder takes.
    const QString minute = media.make(QStringLiteral("minute.wav"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), sound}, {});
    if (minute.isEmpty()) {
        out << media.lastError() << '\n';
        return 1;
    }
    struct Format {
        QString name;
        QString file;
        QStringList options;
    };
    const Format formats[] = {
        {QStringLiteral("MP3 128 kb/s stereo"), QStringLiteral("hour.mp3"),
         {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k")}},
        {QStringLiteral("AAC 128 kb/s stereo"), QStringLiteral("hour.m4a"),
         {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k")}},
    };
    out << QStringLiteral("%1 min of sound\n").arg(minutes);
    out << "format               outline CPU s  wall s   ffmpeg decode CPU s  wall s   ratio CPU  ratio wall  memory\n";
    for (const Format& format : formats) {
        const QString file = media.path(format.file);
        QProcess coder;
        coder.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                                          QStringLiteral("-y"), QStringLiteral("-stream_loop"),
                                                          QString::number(minutes - 1), QStringLiteral("-i"), minute}
                                                  + format.options + QStringList{file});
        if (!coder.waitForFinished(-1) || coder.exitCode() != 0) {
            out << "ffmpeg failed: " << coder.readAllStandardError() << '\n';
            return 1;
        }
        QElapsedTimer wall;
        const double childBefore = childrenCpuSeconds();
        wall.start();
        QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
                                                     QStringLiteral("1"), QStringLiteral("-i"), file, QStringLiteral("-vn"),
                                                     QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        const double decodeWall = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double decodeCpu = childrenCpuSeconds() - childBefore;

        std::atomic<bool> never{false};
        QString error;
        const double before = processCpuSeconds();
        wall.restart();
        const waveform::Peaks peaks = waveform::readPeaks(file, never, nullptr, &error);
        const double outlineWall = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double outlineCpu = processCpuSeconds() - before;
        if (peaks.buckets() == 0) {
            out << format.name << ": " << error << '\n';
            return 1;
        }
        const double megabytesPerHour = static_cast<double>(peaks.lows.size() + peaks.highs.size()) / (1024.0 * 1024.0)
                                        * 60.0 / minutes;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 MB per hour\n")
                   .arg(format.name, -20)
                   .arg(outlineCpu, 14, 'f', 2)
                   .arg(outlineWall, 7, 'f', 2)
                   .arg(decodeCpu, 20, 'f', 2)
                   .arg(decodeWall, 7, 'f', 2)
                   .arg(outlineCpu / decodeCpu, 10, 'f', 2)
                   .arg(outlineWall / decodeWall, 11, 'f', 2)
                   .arg(megabytesPerHour, 7, 'f', 2);
        out.flush();
        if (format.file != QLatin1String("hour.mp3"))
            continue;
        // The strip at 1920 px: one paint, drawn into an image as the screen would.
        waveform::WaveformView view;
        view.resize(1920, 80);
        view.setSpan(peaks.start, peaks.end());
        view.setPeaks(peaks);
        view.setMarks(peaks.start + (peaks.end() - peaks.start) / 2, peaks.start + (peaks.end() - peaks.start) / 2 + 3000000);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        for (const int64_t across : {peaks.end() - peaks.start, int64_t(60000000), int64_t(1000000)}) {
            const int64_t middle = (peaks.start + peaks.end()) / 2;
            view.showRange(middle - across / 2, middle + across / 2);
            std::vector<double> ms;
            for (int i = 0; i < 30; ++i) {
                QElapsedTimer paint;
                paint.start();
                view.render(&image);
                ms.push_back(static_cast<double>(paint.nsecsElapsed()) / 1e6);
            }
            std::sort(ms.begin(), ms.end());
            out << QStringLiteral("  strip 1920 px, %1 s across: paint median %2 ms, worst %3 ms\n")
                       .arg(static_cast<double>(across) / 1e6, 0, 'f', 0)
                       .arg(ms[ms.size() / 2], 0, 'f', 2)
                       .arg(ms.back(), 0, 'f', 2);
        }
        out.flush();
    }
    return 0;
}
