#ifndef LESSONSTORE_H
#define LESSONSTORE_H

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

struct sqlite3;

// Where the learner was in each recording: the marks, the playback
// position and, as the player learns them, the speed, the sentence and the
// drill's settings. One row per media file, found by its path, size and
// time of change: a file changed since gives nothing (its old state would
// point into other sound). Kept in a SQLite database in the user's data
// folder ("lessons.sqlite"), which later per-lesson data shares; the
// schema carries its version and is migrated forward on open. Beside it,
// every check of the learner's dictation (for the progress over days).
struct LessonState
{
    int64_t markIn = 0;  // microseconds of file time
    int64_t markOut = 0;
    int64_t position = 0;
    // Written by an earlier version: the three above are in units of the
    // recording's main stream.
    bool inStreamUnits = false;
    double speed = 1.0;
    int sentence = -1;  // none
    QString drill;      // the drill's settings, as JSON
    // The transcript whose alignment the drill took its sentences from
    // (subtitles saved since do not take its place); empty: none.
    QString transcript;
    // The reference text the learner chose for the recording; empty: none.
    QString reference;
    int cursor = -1; // in the learner's transcript of the recording; -1: none kept
};

// One check of a dictation: when, which sentence, how it went.
struct Attempt
{
    QDateTime at;
    int sentence = -1; // -1: the whole transcript against a reference
    int score = 0;     // per cent: the words right of the answer's and the extra ones
    int answerWords = 0;
    int correct = 0;
    int missing = 0;
    int extra = 0;
    int misspelt = 0;
    int soundsAlike = 0;
    int wrongForm = 0;
    int wrongWord = 0;
    int order = 0; // words of neighbours typed the other way round
    int hints = 0;
    QStringList missed; // the answer's words not typed right
};

class LessonStore
{
public:
    static constexpr int schemaVersion = 6;
    // How long a write waits for another program that holds the database.
    static constexpr int busyWaitMs = 150;

    explicit LessonStore(const QString& path = defaultPath());
    ~LessonStore();
    LessonStore(const LessonStore&) = delete;
    LessonStore& operator=(const LessonStore&) = delete;

    static QString defaultPath();
    bool isOpen() const { return db != nullptr; }
    // Why the database is not open, or why the last call failed.
    QString errorString() const { return error; }
    int version() const;

    std::optional<LessonState> find(const QString& mediaPath);
    bool save(const QString& mediaPath, const LessonState& state);

    // The checks of one recording's dictation, oldest first.
    bool addAttempt(const QString& mediaPath, const Attempt& attempt);
    QVector<Attempt> attempts(const QString& mediaPath);

private:
    bool migrate();
    bool exec(const char* sql);

    sqlite3* db = nullptr;
    QString error;
};

#endif // LESSONSTORE_H
