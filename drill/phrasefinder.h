#ifndef PHRASEFINDER_H
#define PHRASEFINDER_H

#include "backgroundjob.h"
#include "speechloudness.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

namespace drill {

// A stretch of speech between two pauses, in microseconds of media time.
struct Phrase {
    int64_t in = 0;
    int64_t out = 0;
};

// Where the pauses are: the loudness of every 10 ms of a recording's speech
// band and the phrases cut from it. The pause threshold follows the
// recording's own noise floor (a fixed level fails on real recordings: a
// quiet room hums at -60 dB, a lecture hall at -35 dB).
class Pauses
{
public:
    static constexpr int frameMs = 10;
    static constexpr int64_t shortestPhrase = 1500000; // microseconds
    static constexpr int64_t longestPhrase = 15000000;
    // A pause this long ends a phrase where it can; shorter ones are cut
    // only to keep phrases under the longest.
    static constexpr int64_t sentencePause = 400000;
    static constexpr int64_t shortestPause = 150000;

    // Loudness in dB (of full scale) of each 10 ms frame, the first at `start`.
    static QVector<Phrase> phrases(const QVector<float>& levels, int64_t start);
    // The level below which a frame is quiet.
    static float threshold(const QVector<float>& levels);
};

// Finds the phrases of a recording in a thread of its own: the player never
// waits for it. A result found before for the same file (its path, size and
// modification time) comes from the cache at once.
class PhraseFinder : public QObject
{
    Q_OBJECT
public:
    explicit PhraseFinder(QObject* parent = nullptr);
    ~PhraseFinder() override;

    // Starts on `mediaPath`; a search under way is given up.
    void find(const QString& mediaPath);
    // Returns at once; nothing the search says after this is heard.
    void cancel();
    bool isRunning() const { return job.isRunning(); }

    // The cache file for a recording as it is now.
    static QString cacheFile(const QString& mediaPath);

signals:
    void progress(int percent);
    void found(const QString& mediaPath, const QVector<drill::Phrase>& phrases);
    void failed(const QString& mediaPath, const QString& reason);

private:
    jobs::BackgroundJob<QVector<Phrase>> job;
};

// The phrases as a cache file's bytes, and back (nothing for bytes that are
// not a cache of phrases, or of none).
QByteArray cacheBytes(const QVector<Phrase>& phrases);
std::optional<QVector<Phrase>> fromCacheBytes(const QByteArray& bytes);

// The loudness of each 10 ms of the sound of `mediaPath` in the band of
// speech (about 150-4000 Hz), decoded with FFmpeg; `progress` gets 0-100, `cancelled` stops it. Empty with `error`
// set when there is no sound to read.
QVector<float> soundLevels(const QString& mediaPath, int64_t* start, const std::atomic<bool>& cancelled,
                           const std::function<void(int)>& progress, QString* error);

} // namespace drill

Q_DECLARE_METATYPE(QVector<drill::Phrase>)

#endif // PHRASEFINDER_H
