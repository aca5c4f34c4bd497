#include "lessonstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

// Each step takes the schema from the version before it to its own; a new
// version appends a step, never changes one.
const char* const migrations[] = {
    // 1: where the learner was in each recording.
    "CREATE TABLE lesson ("
    " path TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " modified INTEGER NOT NULL," // milliseconds since 1970, UTC
    " mark_in INTEGER NOT NULL DEFAULT 0,"
    " mark_out INTEGER NOT NULL DEFAULT 0,"
    " position INTEGER NOT NULL DEFAULT 0,"
    " speed REAL NOT NULL DEFAULT 1.0,"
    " sentence INTEGER NOT NULL DEFAULT -1,"
    " drill TEXT NOT NULL DEFAULT '',"
    " updated INTEGER NOT NULL,"
    " PRIMARY KEY (path)"
    ");",
    // 2: every check of a dictation, for the learner's progress. By path
    // alone: a recording touched since keeps its history.
    "CREATE TABLE attempt ("
    " id INTEGER PRIMARY KEY,"
    " path TEXT NOT NULL,"
    " at INTEGER NOT NULL," // milliseconds since 1970, UTC
    " sentence INTEGER NOT NULL," // -1: the whole transcript
    " score INTEGER NOT NULL," // per cent
    " answer_words INTEGER NOT NULL,"
    " correct INTEGER NOT NULL,"
    " missing INTEGER NOT NULL,"
    " extra INTEGER NOT NULL,"
    " misspelt INTEGER NOT NULL,"
    " sounds_alike INTEGER NOT NULL,"
    " wrong_form INTEGER NOT NULL,"
    " hints INTEGER NOT NULL,"
    " missed TEXT NOT NULL DEFAULT ''" // the answer's words not typed right, one per line
    ");"
    "CREATE INDEX attempt_path ON attempt (path, at);",
    // 3: places in microseconds of file time. The rows before it are in
    // the units of each recording's main stream, which only the recording
    // itself tells: they are marked and read over when it is opened.
    "ALTER TABLE lesson ADD COLUMN stream_units INTEGER NOT NULL DEFAULT 1;",
    // 4: words typed in the place of another (counted as missing and extra
    // before).
    "ALTER TABLE attempt ADD COLUMN wrong_word INTEGER NOT NULL DEFAULT 0;",
    // 5: two neighbouring words typed the other way round (counted as a
    // word extra, one missing before).
    "ALTER TABLE attempt ADD COLUMN out_of_order INTEGER NOT NULL DEFAULT 0;",
    // 6: the transcript whose sentences the drill took, the reference text
    // the learner chose, and where the text cursor was in the learner's
    // own transcript.
    "ALTER TABLE lesson ADD COLUMN transcript TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE lesson ADD COLUMN reference TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE lesson ADD COLUMN cursor INTEGER NOT NULL DEFAULT -1;",
    // 7: the review of the sentences missed, one card for each answer of a
    // recording, and the checks by day for the learner's progress.
    "CREATE TABLE card ("
    " id INTEGER PRIMARY KEY,"
    " path TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " modified INTEGER NOT NULL," // milliseconds since 1970, UTC
    " sentence INTEGER NOT NULL,"
    " start_us INTEGER NOT NULL,"
    " end_us INTEGER NOT NULL,"
    " answer TEXT NOT NULL,"
    " repetitions INTEGER NOT NULL DEFAULT 0,"
    " ease REAL NOT NULL DEFAULT 2.5,"
    " interval INTEGER NOT NULL DEFAULT 0," // days
    " due INTEGER NOT NULL," // the Julian day
    " last_score INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (path, answer)"
    ");"
    "CREATE INDEX card_due ON card (due);"
    "CREATE INDEX attempt_at ON attempt (at);",
};
static_assert(sizeof(migrations) / sizeof(migrations[0]) == LessonStore::schemaVersion,
              "one migration per schema version");

struct FileKey
{
    QString path;
    qint64 size = -1;
    qint64 modified = 0;
};

FileKey keyOf(const QString& mediaPath)
{
    const QFileInfo info(mediaPath);
    return {info.absoluteFilePath(), info.isFile() ? info.size() : -1,
            info.lastModified().toUTC().toMSecsSinceEpoch()};
}

class Statement
{
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return statement != nullptr; }
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(statement, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(statement, index, value); }
    int step() { return sqlite3_step(statement); }
    qint64 integer(int column) const { return sqlite3_column_int64(statement, column); }
    double real(int column) const { return sqlite3_column_double(statement, column); }
    void reset() { sqlite3_reset(statement); }
    QByteArray bytes(int column) const
    {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }

private:
    sqlite3_stmt* statement = nullptr;
};

ReviewCard cardFrom(const Statement& row)
{
    ReviewCard card;
    card.id = row.integer(0);
    card.path = row.text(1);
    card.size = row.integer(2);
    card.modified = row.integer(3);
    card.sentence = int(std::clamp<qint64>(row.integer(4), -1, std::numeric_limits<int>::max()));
    card.start = row.integer(5);
    card.end = row.integer(6);
    card.answer = row.text(7);
    card.repetitions = int(std::clamp<qint64>(row.integer(8), 0, std::numeric_limits<int>::max()));
    card.ease = row.real(9);
    card.interval = int(std::clamp<qint64>(row.integer(10), 0, std::numeric_limits<int>::max()));
    card.due = QDate::fromJulianDay(row.integer(11));
    card.lastScore = int(std::clamp<qint64>(row.integer(12), 0, 100));
    return card;
}

// A card whose due day is no day (a word, a number past any calendar:
// written by hand or damaged) is due at once rather than never.
const char* const dueOrDamaged = "(due <= ?1 OR due >= 100000000)";

const char* const cardColumns =
    "SELECT id, path, size, modified, sentence, start_us, end_us, answer, repetitions, ease, interval, due, "
    "last_score FROM card ";

} // namespace

Mistakes& Mistakes::operator+=(const Mistakes& more)
{
    missing += more.missing;
    extra += more.extra;
    misspelt += more.misspelt;
    soundsAlike += more.soundsAlike;
    wrongForm += more.wrongForm;
    wrongWord += more.wrongWord;
    order += more.order;
    return *this;
}

const char* LessonStore::migrationTo(int version)
{
    return version >= 1 && version <= schemaVersion ? migrations[version - 1] : nullptr;
}

QString LessonStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/lessons.sqlite");
}

LessonStore::LessonStore(const QString& path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    if (info.exists() && !info.isFile()) {
        error = QCoreApplication::translate("lessons", "%1 is not a database file.").arg(path);
        return;
    }
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    // The store is written from the GUI thread (the lesson's place every
    // few seconds while playing): another program holding the database
    // costs the window at most this, and the place is kept next time.
    sqlite3_busy_timeout(db, busyWaitMs);
    // The player keeps its place every few seconds from the GUI thread: a
    // write-ahead log without a flush per change costs it no pause, and a
    // power cut loses at most the last few changes, never the database.
    if (!migrate() || !exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")) {
        sqlite3_close(db);
        db = nullptr;
    }
}

LessonStore::~LessonStore()
{
    sqlite3_close(db);
}

bool LessonStore::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

int LessonStore::version() const
{
    if (!db)
        return 0;
    Statement query(db, "PRAGMA user_version;");
    return query.ok() && query.step() == SQLITE_ROW ? int(query.integer(0)) : 0;
}

bool LessonStore::migrate()
{
    // A database that is not one (a damaged or foreign file) fails here.
    const int found = version();
    if (!exec("SELECT count(*) FROM sqlite_master;"))
        return false;
    if (found > schemaVersion) {
        error = QCoreApplication::translate("lessons", "The lesson data was written by a newer Lenmoss.");
        return false;
    }
    if (found < 0) {
        // No Lenmoss writes this: a damaged file. Left as it is.
        error = QCoreApplication::translate("lessons", "The lesson data is damaged (its version is %1).")
                    .arg(found);
        return false;
    }
    for (int step = found; step < schemaVersion; ++step) {
        if (!exec("BEGIN IMMEDIATE;"))
            return false;
        const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(step + 1) + ';';
        if (!exec(migrations[step]) || !exec(setVersion.constData())) {
            exec("ROLLBACK;");
            return false;
        }
        if (!exec("COMMIT;"))
            return false;
    }
    return true;
}

std::optional<LessonState> LessonStore::find(const QString& mediaPath)
{
    if (!db)
        return std::nullopt;
    const FileKey key = keyOf(mediaPath);
    Statement query(db, "SELECT mark_in, mark_out, position, speed, sentence, drill, stream_units, transcript, reference, "
                        "cursor "
                        "FROM lesson "
                        "WHERE path = ?1 AND size = ?2 AND modified = ?3;");
    if (!query.ok())
        return std::nullopt;
    query.bind(1, key.path);
    query.bind(2, key.size);
    query.bind(3, key.modified);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    LessonState state;
    state.markIn = query.integer(0);
    state.markOut = query.integer(1);
    state.position = query.integer(2);
    state.speed = query.real(3);
    state.sentence = int(query.integer(4));
    state.drill = query.text(5);
    state.inStreamUnits = query.integer(6) != 0;
    state.transcript = query.text(7);
    state.reference = query.text(8);
    state.cursor = int(std::clamp<int64_t>(query.integer(9), -1, std::numeric_limits<int>::max()));
    return state;
}

bool LessonStore::save(const QString& mediaPath, const LessonState& state)
{
    if (!db)
        return false;
    const FileKey key = keyOf(mediaPath);
    // A file changed since its row was written starts afresh: the row is replaced.
    Statement update(db, "INSERT OR REPLACE INTO lesson (path, size, modified, mark_in, mark_out, position, speed, "
                         "sentence, drill, updated, stream_units, transcript, reference, cursor) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14);");
    if (!update.ok()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    update.bind(1, key.path);
    update.bind(2, key.size);
    update.bind(3, key.modified);
    update.bind(4, qint64(state.markIn));
    update.bind(5, qint64(state.markOut));
    update.bind(6, qint64(state.position));
    update.bind(7, state.speed);
    update.bind(8, qint64(state.sentence));
    update.bind(9, state.drill);
    update.bind(10, QDateTime::currentMSecsSinceEpoch());
    update.bind(11, qint64(state.inStreamUnits ? 1 : 0));
    update.bind(12, state.transcript);
    update.bind(13, state.reference);
    update.bind(14, qint64(state.cursor));
    if (update.step() != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

bool LessonStore::addAttempt(const QString& mediaPath, const Attempt& attempt)
{
    if (!db)
        return false;
    Statement insert(db, "INSERT INTO attempt (path, at, sentence, score, answer_words, correct, missing, extra, "
                         "misspelt, sounds_alike, wrong_form, hints, missed, wrong_word, out_of_order) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15);");
    if (!insert.ok()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    insert.bind(1, QFileInfo(mediaPath).absoluteFilePath());
    insert.bind(2, attempt.at.toMSecsSinceEpoch());
    insert.bind(3, qint64(attempt.sentence));
    insert.bind(4, qint64(attempt.score));
    insert.bind(5, qint64(attempt.answerWords));
    insert.bind(6, qint64(attempt.correct));
    insert.bind(7, qint64(attempt.missing));
    insert.bind(8, qint64(attempt.extra));
    insert.bind(9, qint64(attempt.misspelt));
    insert.bind(10, qint64(attempt.soundsAlike));
    insert.bind(11, qint64(attempt.wrongForm));
    insert.bind(12, qint64(attempt.hints));
    insert.bind(13, attempt.missed.join(QLatin1Char('\n')));
    insert.bind(14, qint64(attempt.wrongWord));
    insert.bind(15, qint64(attempt.order));
    if (insert.step() != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

QVector<Attempt> LessonStore::attempts(const QString& mediaPath)
{
    QVector<Attempt> found;
    if (!db)
        return found;
    Statement query(db, "SELECT at, sentence, score, answer_words, correct, missing, extra, misspelt, sounds_alike, "
                        "wrong_form, hints, missed, wrong_word, out_of_order FROM attempt WHERE path = ?1 ORDER BY at, id;");
    if (!query.ok())
        return found;
    query.bind(1, QFileInfo(mediaPath).absoluteFilePath());
    while (query.step() == SQLITE_ROW) {
        Attempt attempt;
        attempt.at = QDateTime::fromMSecsSinceEpoch(query.integer(0), Qt::UTC);
        attempt.sentence = int(query.integer(1));
        attempt.score = int(query.integer(2));
        attempt.answerWords = int(query.integer(3));
        attempt.correct = int(query.integer(4));
        attempt.missing = int(query.integer(5));
        attempt.extra = int(query.integer(6));
        attempt.misspelt = int(query.integer(7));
        attempt.soundsAlike = int(query.integer(8));
        attempt.wrongForm = int(query.integer(9));
        attempt.hints = int(query.integer(10));
        const QString missed = query.text(11);
        if (!missed.isEmpty())
            attempt.missed = missed.split(QLatin1Char('\n'));
        attempt.wrongWord = int(query.integer(12));
        attempt.order = int(query.integer(13));
        found.append(attempt);
    }
    return found;
}

std::optional<ReviewCard> LessonStore::card(const QString& mediaPath, const QString& answer)
{
    if (!db)
        return std::nullopt;
    Statement query(db, (QByteArray(cardColumns) + "WHERE path = ?1 AND answer = ?2;").constData());
    if (!query.ok())
        return std::nullopt;
    query.bind(1, QFileInfo(mediaPath).absoluteFilePath());
    query.bind(2, answer);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return cardFrom(query);
}

bool LessonStore::saveCard(ReviewCard& card)
{
    if (!db)
        return false;
    Statement write(db, card.id > 0
                            ? "UPDATE card SET path = ?1, size = ?2, modified = ?3, sentence = ?4, start_us = ?5, "
                              "end_us = ?6, answer = ?7, repetitions = ?8, ease = ?9, interval = ?10, due = ?11, "
                              "last_score = ?12 WHERE id = ?13;"
                            : "INSERT OR REPLACE INTO card (path, size, modified, sentence, start_us, end_us, answer, "
                              "repetitions, ease, interval, due, last_score) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);");
    if (!write.ok()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    write.bind(1, QFileInfo(card.path).absoluteFilePath());
    write.bind(2, card.size);
    write.bind(3, card.modified);
    write.bind(4, qint64(card.sentence));
    write.bind(5, qint64(card.start));
    write.bind(6, qint64(card.end));
    write.bind(7, card.answer);
    write.bind(8, qint64(card.repetitions));
    write.bind(9, card.ease);
    write.bind(10, qint64(card.interval));
    write.bind(11, card.due.toJulianDay());
    write.bind(12, qint64(card.lastScore));
    if (card.id > 0)
        write.bind(13, card.id);
    if (write.step() != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    if (card.id <= 0)
        card.id = sqlite3_last_insert_rowid(db);
    card.path = QFileInfo(card.path).absoluteFilePath();
    return true;
}

QVector<ReviewCard> LessonStore::dueCards(const QDate& today, int limit)
{
    QVector<ReviewCard> found;
    if (!db)
        return found;
    Statement query(db, (QByteArray(cardColumns) + "WHERE " + dueOrDamaged + " ORDER BY due, id LIMIT ?2;").constData());
    if (!query.ok())
        return found;
    query.bind(1, today.toJulianDay());
    query.bind(2, qint64(limit));
    while (query.step() == SQLITE_ROW)
        found.append(cardFrom(query));
    return found;
}

int LessonStore::dueCount(const QDate& today)
{
    if (!db)
        return 0;
    Statement query(db, (QByteArray("SELECT count(*) FROM card WHERE ") + dueOrDamaged + ';').constData());
    if (!query.ok())
        return 0;
    query.bind(1, today.toJulianDay());
    return query.step() == SQLITE_ROW ? int(query.integer(0)) : 0;
}

QVector<int> LessonStore::dueByDay(const QDate& today, int days)
{
    QVector<int> counts(std::max(0, days), 0);
    if (!db || days <= 0)
        return counts;
    Statement query(db, "SELECT CASE WHEN due <= ?1 OR due >= 100000000 THEN 0 ELSE due - ?1 END, count(*) FROM card "
                        "WHERE due < ?1 + ?2 OR due >= 100000000 GROUP BY 1;");
    if (!query.ok())
        return counts;
    query.bind(1, today.toJulianDay());
    query.bind(2, qint64(days));
    while (query.step() == SQLITE_ROW) {
        const qint64 day = query.integer(0);
        if (day >= 0 && day < days)
            counts[int(day)] = int(query.integer(1));
    }
    return counts;
}

int LessonStore::relocateCards(const QString& mediaPath)
{
    if (!db)
        return 0;
    const FileKey key = keyOf(mediaPath);
    if (key.size < 0)
        return 0;
    Statement query(db, "SELECT DISTINCT path FROM card WHERE size = ?1 AND modified = ?2 AND path <> ?3;");
    if (!query.ok())
        return 0;
    query.bind(1, key.size);
    query.bind(2, key.modified);
    query.bind(3, key.path);
    QStringList gone;
    while (query.step() == SQLITE_ROW) {
        const QString was = query.text(0);
        if (!QFileInfo::exists(was))
            gone << was;
    }
    int moved = 0;
    for (const QString& was : gone) {
        // A card whose answer the recording has at its new path already
        // stays where it was: the one found there is the learner's now.
        Statement update(db, "UPDATE OR IGNORE card SET path = ?1 WHERE path = ?2;");
        if (!update.ok())
            break;
        update.bind(1, key.path);
        update.bind(2, was);
        if (update.step() == SQLITE_DONE)
            moved += sqlite3_changes(db);
    }
    return moved;
}

QVector<DayTotals> LessonStore::dailyTotals(const QDate& from, const QDate& to)
{
    QVector<DayTotals> days;
    if (!db || !from.isValid() || !to.isValid() || from > to)
        return days;
    // Local days, as the learner practised (a check at 23:30 is that
    // evening's): each day's bounds in UTC, its changes of clock included.
    QVector<qint64> bounds; // the start of each day, then the end of the last
    for (QDate day = from; day <= to.addDays(1); day = day.addDays(1))
        bounds.append(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
    // The whole table in its own order, each check put in its day by its
    // time (a year of checks is most of the table: walking it beats
    // looking each row up from the index of times).
    Statement query(db, "SELECT at, score, answer_words, missing, extra, misspelt, sounds_alike, wrong_form, "
                        "wrong_word, out_of_order, hints FROM attempt WHERE +at >= ?1 AND +at < ?2;");
    if (!query.ok())
        return days;
    query.bind(1, bounds.first());
    query.bind(2, bounds.last());
    QVector<DayTotals> all(bounds.size() - 1);
    QVector<qint64> scores(all.size(), 0);
    while (query.step() == SQLITE_ROW) {
        const qint64 at = query.integer(0);
        const auto day = int(std::upper_bound(bounds.begin(), bounds.end(), at) - bounds.begin()) - 1;
        if (day < 0 || day >= all.size())
            continue;
        DayTotals& total = all[day];
        ++total.checks;
        scores[day] += query.integer(1);
        const qint64 missing = query.integer(3);
        const qint64 extra = query.integer(4);
        total.words += int(std::max<qint64>(0, query.integer(2) - missing) + extra);
        total.mistakes += Mistakes{int(missing),           int(extra),
                                   int(query.integer(5)),  int(query.integer(6)),
                                   int(query.integer(7)),  int(query.integer(8)),
                                   int(query.integer(9))};
        total.hints += int(query.integer(10));
    }
    for (int day = 0; day < all.size(); ++day) {
        if (all[day].checks == 0)
            continue;
        all[day].day = from.addDays(day);
        all[day].meanScore = double(scores[day]) / all[day].checks;
        days.append(all[day]);
    }
    return days;
}

QVector<MissedWord> LessonStore::mostMissed(int limit)
{
    QVector<MissedWord> words;
    if (!db || limit <= 0)
        return words;
    // Counted as the database keeps them (UTF-8), turned into text only
    // for the words shown: a year of checks is some 30,000 lists of words.
    // The whole table in its own order (a year of checks is most of it:
    // walking it beats looking each row up from the index of times).
    Statement query(db, "SELECT id, missed, at FROM attempt WHERE missed <> '';");
    if (!query.ok())
        return words;
    struct Count {
        int times = 0;
        qint64 last = 0; // the check it was last missed in
        qint64 lastAt = std::numeric_limits<qint64>::min();
    };
    QHash<QByteArray, Count> counts;
    while (query.step() == SQLITE_ROW) {
        const qint64 id = query.integer(0);
        const QByteArray missed = query.bytes(1);
        const qint64 at = query.integer(2);
        for (const QByteArray& each : missed.split('\n')) {
            if (each.isEmpty())
                continue;
            // Lower case: ASCII at once, the rest through QString.
            const bool ascii = std::all_of(each.begin(), each.end(), [](char c) { return uchar(c) < 0x80; });
            Count& counted = counts[ascii ? each.toLower() : QString::fromUtf8(each).toLower().toUtf8()];
            ++counted.times;
            if (at >= counted.lastAt) {
                counted.last = id;
                counted.lastAt = at;
            }
        }
    }
    QVector<std::pair<QByteArray, Count>> ranked;
    ranked.reserve(counts.size());
    for (auto at = counts.cbegin(); at != counts.cend(); ++at)
        ranked.append({at.key(), at.value()});
    // Most first; of as many, the one missed last first.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.times != b.second.times ? a.second.times > b.second.times : a.second.last > b.second.last;
    });
    if (ranked.size() > limit)
        ranked.resize(limit);
    Statement where(db, "SELECT path, sentence FROM attempt WHERE id = ?1;");
    for (const auto& [word, count] : ranked) {
        MissedWord shown{QString::fromUtf8(word), count.times, {}, -1};
        if (where.ok()) {
            where.reset();
            where.bind(1, count.last);
            if (where.step() == SQLITE_ROW) {
                shown.path = where.text(0);
                shown.sentence = int(where.integer(1));
            }
        }
        words.append(shown);
    }
    return words;
}
