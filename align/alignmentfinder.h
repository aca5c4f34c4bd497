#ifndef ALIGNMENTFINDER_H
#define ALIGNMENTFINDER_H

#include "backgroundjob.h"
#include "transcriptaligner.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace align {

// Aligns a recording's transcript in a thread of its own: the player never
// waits for it. A result found before for the same recording (its path,
// size and time of change) and the same transcript comes from the cache
// at once.
class AlignmentFinder : public QObject
{
    Q_OBJECT
public:
    explicit AlignmentFinder(QObject* parent = nullptr);
    ~AlignmentFinder() override;

    // Starts on `mediaPath` with `transcript` (its text); an alignment
    // under way is given up at once.
    void find(const QString& mediaPath, const QString& transcript);
    // Returns at once: the job is told to stop and ends on its own thread,
    // and nothing it says after this is emitted.
    void cancel();
    bool isRunning() const { return job.isRunning(); }
    // Jobs given up that have not ended yet; what they said before they
    // ended has been dropped once this is back to 0.
    int jobsLeaving() const { return job.jobsLeaving(); }

    // The cache file for a recording as it is now and a transcript.
    static QString cacheFile(const QString& mediaPath, const QString& transcript);

signals:
    void progress(int percent);
    void found(const QString& mediaPath, const align::Alignment& alignment);
    // Refused (the transcript does not match) or not possible (no model,
    // no sound): `reason` for the learner.
    void failed(const QString& mediaPath, const QString& reason);

private:
    jobs::BackgroundJob<Alignment> job;
};

// The alignment as a cache file's bytes, and back (nothing for bytes that
// are not one, damaged or of another kind).
QByteArray cacheBytes(const Alignment& alignment);
std::optional<Alignment> fromCacheBytes(const QByteArray& bytes);

// The sentences found as an SRT subtitle file, UTF-8, numbered from 1,
// times from the start of the file: for other players and tools.
QByteArray srtText(const Alignment& alignment, int64_t mediaStart);

// The transcript beside a recording, "lesson.txt" for "lesson.mp3", or
// empty when there is none.
QString transcriptBeside(const QString& mediaPath);
// A transcript's text, whatever its encoding (storage::plainText), at most
// 2 MB; nothing when the file cannot be read or is no text.
std::optional<QString> readTranscript(const QString& path);

} // namespace align

Q_DECLARE_METATYPE(align::Alignment)

#endif // ALIGNMENTFINDER_H
