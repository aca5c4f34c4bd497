#ifndef TESTMEDIA_H
#define TESTMEDIA_H

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

// Small media files made at test time with the ffmpeg command-line tool,
// in a temporary folder that lives as long as this object.
class TestMedia
{
public:
    TestMedia();

    bool isValid() const { return dir.isValid(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs ffmpeg with `inputs` and `options` and writes `name`; returns its
    // path, or an empty string (with the tool's errors in lastError()).
    QString make(const QString& name, const QStringList& inputs, const QStringList& options);
    // Writes `bytes` as `name` and returns its path.
    QString write(const QString& name, const QByteArray& bytes);

    // Ready-made inputs for make().
    static QStringList testVideo(int width, int height, double seconds = 1.0);
    static QStringList sineAudio(double seconds = 1.0, int rate = 44100);
    // Tones that step up by 440 Hz every `stepSeconds` (440, 880, 1320 Hz
    // ...) for `seconds`: where a sound is heard, its pitch tells which part
    // of the file it came from.
    static QStringList steppedTones(double seconds, double stepSeconds = 0.5, int rate = 48000);
    // The first `count` of those tones' frequencies, in Hz.
    static QVector<int> steppedToneFrequencies(int count = 6);

    QString lastError() const { return error; }

private:
    QTemporaryDir dir;
    QString error;
};

#endif // TESTMEDIA_H
