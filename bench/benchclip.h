#ifndef BENCHCLIP_H
#define BENCHCLIP_H

// The clips the benchmarks play, made with the ffmpeg command-line tool.

#include "testmedia.h"

#include <QTextStream>

// A key frame every `keyInterval` pictures (two seconds at 25 fps by default).
inline QString makeClip(TestMedia& media, int width, int height, int seconds, bool withSound, int keyInterval = 50)
{
    const QString name = QStringLiteral("clip%1x%2-%3s%4.mp4").arg(width).arg(height).arg(seconds).arg(withSound ? QStringLiteral("a") : QString());
    QStringList inputs = TestMedia::testVideo(width, height, seconds);
    QStringList options{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                        QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                        QStringLiteral("-g"), QString::number(keyInterval)};
    if (withSound) {
        inputs += TestMedia::sineAudio(seconds, 48000);
        options += {QStringLiteral("-c:a"), QStringLiteral("aac")};
    }
    const QString path = media.make(name, inputs, options);
    if (path.isEmpty())
        QTextStream(stderr) << media.lastError() << '\n';
    return path;
}

#endif // BENCHCLIP_H
