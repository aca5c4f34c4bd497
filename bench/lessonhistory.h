/*
 * Fills a lessons database with a synthetic year of dictation checks, for benchmarks that time
 * queries over it. makeYear first lets LessonStore create the schema and closes it again. It then
 * writes 200 small placeholder recordings and inserts attempt rows, plus a card row for each
 * missed check, through raw prepared statements inside one transaction. A fixed random seed makes
 * every run produce the same history. makePair builds a large database and a one-day database,
 * sharing one media folder.
 */
#ifndef LESSONHISTORY_H
#define LESSONHISTORY_H

// A learner's year in the lessons database, made at bench time: `checks`
// checks spread over the 365 days before `today`, in 200 recordings of 40
// sentences, a third of them missed (with the words missed), and the
// review's cards those misses made, due over the coming weeks (a tenth of
// them today or before). One transaction: seconds, not minutes.

#include "lessonstore.h"
#include "reviewbook.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

#include <sqlite3.h>

namespace benchhistory {

inline bool makeYear(const QString& database, const QString& mediaFolder, int checks, const QDate& today)
{
    {
        // The store only lays down the tables. Its scope ends before the raw connection opens, so
        // both never hold the file at once.
        LessonStore store(database); // the schema
        if (!store.isOpen())
            return false;
    }
    QDir().mkpath(mediaFolder);
    QStringList recordings;
    for (int r = 0; r < 200; ++r) {
        const QString path = QDir(mediaFolder).filePath(QStringLiteral("lesson%1.mp3").arg(r));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Recording r is 100 + r bytes. The card rows below store the same 100 + r as the file's
        // size, so size and file agree.
        file.write(QByteArray(100 + r, 'x'));
        recordings << QDir(mediaFolder).absoluteFilePath(QStringLiteral("lesson%1.mp3").arg(r));
    }
    const QStringList words{QStringLiteral("their"),   QStringLiteral("through"),  QStringLiteral("weather"),
                            QStringLiteral("harbour"), QStringLiteral("recipe"),   QStringLiteral("colleague"),
                            QStringLiteral("queue"),   QStringLiteral("thorough"), QStringLiteral("rhythm"),
                            QStringLiteral("scissors"), QStringLiteral("library"), QStringLiteral("February")};
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* attempt = nullptr;
    // Every attempt has 12 answer words, so correct = 12 - missing always sums to 12.
    sqlite3_prepare_v2(db,
                       "INSERT INTO attempt (path, at, sentence, score, answer_words, correct, missing, extra, "
                       "misspelt, sounds_alike, wrong_form, hints, missed, wrong_word, out_of_order) "
                       "VALUES (?1, ?2, ?3, ?4, 12, ?5, ?6, ?7, ?8, 0, 0, ?9, ?10, 0, 0);",
                       -1, &attempt, nullptr);
    sqlite3_stmt* card = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO card (path, size, modified, sentence, start_us, end_us, answer, "
                       "repetitions, ease, interval, due, last_score) "
                       "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, 0, 2.5, 1, ?7, ?8);",
                       -1, &card, nullptr);
    // A fixed seed gives the same history each run, so timings compare between runs.
    QRandomGenerator random(48);
    const QDateTime first(today.addDays(-365), QTime(8, 0));
    for (int i = 0; i < checks; ++i) {
        const int r = int(random.bounded(200u));
        const int sentence = int(random.bounded(40u));
        const QByteArray path = recordings[r].toUtf8();
        const bool missed = random.bounded(3u) == 0;
        // One to four missing words (the upper bound is exclusive).
        const int missing = missed ? int(random.bounded(1u, 5u)) : 0;
        QStringList lost;
        for (int w = 0; w < missing; ++w)
            lost << words[int(random.bounded(quint32(words.size())))];
        const QByteArray lostText = lost.join(QLatin1Char('\n')).toUtf8();
        // Checks are spread evenly over the year, then shifted by up to an hour. With 100,000
        // checks they fall about every 315 s. The product is computed in 64 bits because i *
        // 31,536,000 passes the int range once i is over 68.
        const qint64 at = first.addSecs(qint64(i) * 365 * 86400 / checks + int(random.bounded(3600u)))
                              .toMSecsSinceEpoch();
        sqlite3_bind_text(attempt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(attempt, 2, at);
        sqlite3_bind_int(attempt, 3, sentence);
        // 12 points are taken off per missing word: two missing give 76.
        sqlite3_bind_int(attempt, 4, missed ? 100 - missing * 12 : 100);
        sqlite3_bind_int(attempt, 5, 12 - missing);
        sqlite3_bind_int(attempt, 6, missing);
        sqlite3_bind_int(attempt, 7, int(random.bounded(2u)));
        sqlite3_bind_int(attempt, 8, missed ? 1 : 0);
        sqlite3_bind_int(attempt, 9, missed ? int(random.bounded(2u)) : 0);
        // The missed words are stored newline-separated, and repeats are kept.
        sqlite3_bind_text(attempt, 10, lostText.constData(), int(lostText.size()), SQLITE_TRANSIENT);
        sqlite3_step(attempt);
        sqlite3_reset(attempt);
        // Only a missed check makes a review card.
        if (!missed)
            continue;
        const QByteArray answer = QStringLiteral("Sentence %1 of lesson %2.").arg(sentence).arg(r).toUtf8();
        sqlite3_bind_text(card, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(card, 2, 100 + r);
        sqlite3_bind_int(card, 3, sentence);
        // Sentence s is placed from 4 s to 4 s + 3 s, in microseconds: sentence 5 runs from
        // 20,000,000 to 23,000,000.
        sqlite3_bind_int64(card, 4, sentence * 4'000'000LL);
        sqlite3_bind_int64(card, 5, sentence * 4'000'000LL + 3'000'000);
        sqlite3_bind_text(card, 6, answer.constData(), int(answer.size()), SQLITE_TRANSIENT);
        // The due date is a Julian day from today - 3 to today + 26, so 4 of its 30 values fall on
        // today or before.
        sqlite3_bind_int64(card, 7, today.toJulianDay() - 3 + int(random.bounded(30u)));
        sqlite3_bind_int(card, 8, 100 - missing * 12);
        sqlite3_step(card);
        sqlite3_reset(card);
    }
    sqlite3_finalize(attempt);
    sqlite3_finalize(card);
    // The result is that of the commit alone.
    const bool done = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// The two databases the benchmarks compare: `checks` over a year (the
// number on the command line, 100,000 without), and one day's 300 checks.
struct Pair {
    QString year;
    QString day;
    int checks = 0;
};

inline bool makePair(const QString& folder, int argc, char** argv, const QDate& today, Pair* made)
{
    // The command-line count is raised to at least 1000: "500", or text that does not parse (0),
    // becomes 1000. Without an argument the count is 100,000.
    made->checks = argc > 1 ? std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    made->year = QDir(folder).filePath(QStringLiteral("year.sqlite"));
    made->day = QDir(folder).filePath(QStringLiteral("day.sqlite"));
    const QString media = QDir(folder).filePath(QStringLiteral("media"));
    // The day database is built only if the year succeeds, and it rewrites the same 200 media
    // files.
    return makeYear(made->year, media, made->checks, today) && makeYear(made->day, media, 300, today);
}

} // namespace benchhistory

#endif // LESSONHISTORY_H
