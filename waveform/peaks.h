#ifndef PEAKS_H
#define PEAKS_H

#include "backgroundjob.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace waveform {

// The outline of a recording's sound: the lowest and the highest sample of
// every 5 ms, all channels together, as signed bytes (full scale 127).
// An hour takes 1.4 MB.
struct Peaks {
    static constexpr int bucketUs = 5000;
    // How far from zero the first bucket may lie (35 years): times about
    // it never overflow.
    static constexpr int64_t farthestStart = int64_t(1) << 50;
    int64_t start = 0; // microseconds of media time of the first bucket
    QByteArray lows;   // one per bucket
    QByteArray highs;

    int buckets() const { return static_cast<int>(lows.size()); }
    int64_t end() const { return start + static_cast<int64_t>(buckets()) * bucketUs; }
    // The bucket holding `time` (microseconds, clamped to twice the
    // farthest start); may be outside [0, buckets()).
    int64_t bucketAt(int64_t time) const;
    // The range [from, to) of media time, as one low and one high (0, 0
    // where there is no sound).
    std::pair<int, int> range(int64_t from, int64_t to) const;
};

// Reads the sound of `mediaPath` into peaks, handing over what is done every
// `partEvery` buckets (may be null). Stops when `cancelled` becomes true.
// Empty with `error` set when there is no sound to read.
Peaks readPeaks(const QString& mediaPath, const std::atomic<bool>& cancelled,
                const std::function<void(const Peaks& sofar, int percent)>& part, QString* error);

// The cache of peaks, one file per recording as it is now (its path, size
// and modification time) in the user's cache folder.
QString cacheFile(const QString& mediaPath);
// The peaks as a cache file's bytes, and back (nothing for bytes that are
// damaged, cut short or of another layout).
QByteArray cacheBytes(const Peaks& peaks);
std::optional<Peaks> fromCacheBytes(const QByteArray& bytes);

// Finds the peaks of a recording in a thread of its own, from the cache at
// once when they were found before. The player never waits for it.
class PeakFinder : public QObject
{
    Q_OBJECT
public:
    explicit PeakFinder(QObject* parent = nullptr);
    ~PeakFinder() override;

    void find(const QString& mediaPath);
    // Returns at once; nothing the search says after this is heard.
    void cancel();
    bool isRunning() const { return job.isRunning(); }

signals:
    // More of the peaks (all of them so far), while they are read.
    void progressed(const QString& mediaPath, const waveform::Peaks& sofar, int percent);
    void found(const QString& mediaPath, const waveform::Peaks& peaks, bool fromCache);
    void failed(const QString& mediaPath, const QString& reason);

private:
    jobs::BackgroundJob<Peaks> job;
};

} // namespace waveform

Q_DECLARE_METATYPE(waveform::Peaks)

#endif // PEAKS_H
