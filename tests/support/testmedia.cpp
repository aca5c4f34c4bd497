/*
 * Makes test media by running ffmpeg synchronously into the temporary folder, and supplies lavfi
 * input arguments for callers to pass as make()'s inputs. make() orders the fixed flags, then the
 * inputs, then the options, then the output path, so options act as output options. Only make()
 * sets the error; write() signals failure by an empty path alone.
 */
#include "testmedia.h"

#include <QFile>
#include <QProcess>

TestMedia::TestMedia() = default;

QString TestMedia::make(const QString& name, const QStringList& inputs, const QStringList& options)
{
    const QString out = path(name);
    // -nostdin keeps ffmpeg off the test's standard input, -v error leaves only errors on stderr
    // for the message, and -y overwrites an earlier file of the same name.
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                     QStringLiteral("-y")};
    args << inputs << options << out;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // A timeout of one minute, a crash and a nonzero exit all count as failure. The error is set
    // only here and is not cleared by a later success.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        error = QStringLiteral("ffmpeg %1: %2").arg(args.join(QLatin1Char(' ')),
                                                      QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
        return {};
    }
    return out;
}

QString TestMedia::write(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

QStringList TestMedia::testVideo(int width, int height, double seconds)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds)};
}

QStringList TestMedia::sineAudio(double seconds, int rate)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)};
}

QStringList TestMedia::steppedTones(double seconds, double stepSeconds, int rate)
{
    // The frequency term rises by 440 Hz at each multiple of stepSeconds. With the default 0.5, t
    // = 1.2 gives floor(2.4) = 2, so 440 + 880 = 1320 Hz, at amplitude 0.5.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=0.5*sin(2*PI*(440+440*floor(t/%1))*t):s=%2:d=%3")
                .arg(stepSeconds)
                .arg(rate)
                .arg(seconds)};
}

QVector<int> TestMedia::steppedToneFrequencies(int count)
{
    QVector<int> frequencies;
    // Gives 440·i for i from 1, matching the steps of steppedTones: count 3 gives 440, 880 and
    // 1320. A count of 0 or less gives an empty vector.
    for (int i = 1; i <= count; ++i)
        frequencies << 440 * i;
    return frequencies;
}
