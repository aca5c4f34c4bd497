#ifndef LESSONSTORE_H
#define LESSONSTORE_H

#include <QDate>
#include <QDateTime>
#include <QMetaType>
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

// A sentence the learner missed, in the review: where it is (the
// recording as it was when the card was made, the sentence's number and
// time in it then), its answer, and its place in the schedule. One card for
// each answer of a recording.
struct ReviewCard
{
    qint64 id = 0; // 0: not kept yet
    QString path;  // absolute
    qint64 size = -1;     // the recording's, when the card was made or last found
    qint64 modified = 0;  // milliseconds since 1970, UTC
    int sentence = -1;    // of the drill, as it was last checked
    int64_t start = 0;    // microseconds of file time
    int64_t end = 0;
    QString answer;
    int repetitions = 0;  // right answers in a row
    double ease = 2.5;
    int interval = 0;     // days
    QDate due;
    int lastScore = 0;
};

// Mistakes of each kind, summed over checks.
struct Mistakes
{
    int missing = 0;
    int extra = 0;
    int misspelt = 0;
    int soundsAlike = 0;
    int wrongForm = 0;
    int wrongWord = 0;
    int order = 0;

    Mistakes& operator+=(const Mistakes& more);
};

// The learner's checks of one day (local time), summed.
struct DayTotals
{
    QDate day;
    int checks = 0;
    int words = 0; // typed: the answers' words with something typed for them, and the extra ones
    double meanScore = 0.0;
    Mistakes mistakes;
    int hints = 0;
};

// A word of the answers the learner missed, and the last check it was
// missed in.
struct MissedWord
{
    QString word; // lower case
    int times = 0;
    QString path;
    int sentence = -1;
};

class LessonStore
{
public:
    static constexpr int schemaVersion = 7;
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

    // The review's cards.
    std::optional<ReviewCard> card(const QString& mediaPath, const QString& answer);
    // Kept: added (its id set) or written over.
    bool saveCard(ReviewCard& card);
    // The cards due on `today` or before, the longest due first; at most
    // `limit` (-1: all).
    QVector<ReviewCard> dueCards(const QDate& today, int limit = -1);
    int dueCount(const QDate& today);
    // Of the `days` days from `today`, how many cards fall due on each (the
    // ones overdue count on the first).
    QVector<int> dueByDay(const QDate& today, int days);
    // The cards of a recording that is gone from their path and is found at
    // `mediaPath` (the same size and time of change): they follow it. How
    // many did.
    int relocateCards(const QString& mediaPath);

    // The checks of every recording from `from` to `to` (local days), a
    // row for each day with any.
    QVector<DayTotals> dailyTotals(const QDate& from, const QDate& to);
    // The words missed most often across the lessons, most first.
    QVector<MissedWord> mostMissed(int limit);

    // The step that takes the schema from `version` - 1 to `version`, as
    // SQL (for the tests of the migration from each version).
    static const char* migrationTo(int version);

private:
    bool migrate();
    bool exec(const char* sql);

    sqlite3* db = nullptr;
    QString error;
};

Q_DECLARE_METATYPE(MissedWord)

#endif // LESSONSTORE_H
