/*
 * Tests a store that keeps lesson state, checks and review cards in an SQLite file. Each test
 * builds a database, either through the store or with raw sqlite3 calls that copy older schemas,
 * unknown versions or another program's lock, then opens a LessonStore on it and checks what it
 * finds, refuses or keeps. A restart is a store closed at the end of a scope and a new one opened
 * on the same file. All tests share one temporary folder, so each uses its own database and
 * recording names.
 */
#include "lessonstore.h"
#include "smallfilesystem.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// Each slot uses a database file of its own in the shared folder, so no test sees another's rows;
// a data-driven slot puts its row's value into the file name for the same reason.
class tst_LessonStore : public QObject
{
    Q_OBJECT
private slots:
    void keptAndFound();
    void aChangedFileStartsAfresh_data();
    void aChangedFileStartsAfresh();
    void schemaIsVersioned();
    void unknownVersionsAreLeftAlone_data();
    void unknownVersionsAreLeftAlone();
    void badDatabaseFiles_data();
    void badDatabaseFiles();
    void attemptsKeptOverDays();
    void attemptsWithoutAWritableDatabase();
    void aLockedDatabaseDoesNotHoldTheWindow();
    void migratedFromEveryVersion_data();
    void migratedFromEveryVersion();
    void reviewCards();
    void cardsFollowAMovedRecording();
    void checksByDayAndWordsMissed();

private:
    // Writes the bytes as a file in the shared folder and returns its path even when the file
    // could not be opened, in which case the path names no file.
    QString media(const QString& name, const QByteArray& bytes);
    // An empty array when the file cannot be opened, so an absent file and an empty one compare
    // equal.
    static QByteArray contentOf(const QString& path);
    // Lives as long as the test object, so files from earlier slots stay in place until every slot
    // has run.
    QTemporaryDir dir;
};

QString tst_LessonStore::media(const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray tst_LessonStore::contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Non-ASCII paths, a fractional speed and a save made twice must all come back unchanged after a
// restart, with only the newest position kept.
void tst_LessonStore::keptAndFound()
{
    const QString database = dir.filePath(QStringLiteral("kept.sqlite"));
    const QString lesson = media(QStringLiteral("lesson.mp3"), QByteArray(1000, 'a'));
    LessonState state;
    state.markIn = 120000;
    state.markOut = 250000;
    state.position = 130000;
    state.speed = 0.7;
    state.sentence = 4;
    state.drill = QStringLiteral("{\"repeat\":3}");
    state.transcript = QStringLiteral("/home/learner/Podcasts/épisode 12.txt");
    state.reference = QStringLiteral("/home/learner/Podcasts/texte corrigé.txt");
    state.cursor = 1234;
    {
        LessonStore store(database);
        QVERIFY2(store.isOpen(), qPrintable(store.errorString()));
        QVERIFY(!store.find(lesson));
        QVERIFY(store.save(lesson, state));
        state.position = 140000; // saved again: one row, the newest
        QVERIFY(store.save(lesson, state));
    }
    LessonStore again(database);
    const std::optional<LessonState> found = again.find(lesson);
    QVERIFY(found);
    QCOMPARE(found->markIn, state.markIn);
    QCOMPARE(found->markOut, state.markOut);
    QCOMPARE(found->position, qint64(140000));
    QCOMPARE(found->speed, 0.7);
    QCOMPARE(found->sentence, 4);
    QCOMPARE(found->drill, state.drill);
    QCOMPARE(found->transcript, state.transcript);
    QCOMPARE(found->reference, state.reference);
    QCOMPARE(found->cursor, 1234);
    // Same bytes and size as the lesson but another path: the path is part of what finds a row.
    QVERIFY(!again.find(media(QStringLiteral("other.mp3"), QByteArray(1000, 'a'))));
}

// One row changes the recording's size by appending, the other only its time of change, to show
// that either alone is enough to refuse the old row.
void tst_LessonStore::aChangedFileStartsAfresh_data()
{
    QTest::addColumn<bool>("sizeChanges");
    QTest::newRow("size") << true;
    QTest::newRow("time of change") << false;
}

void tst_LessonStore::aChangedFileStartsAfresh()
{
    QFETCH(bool, sizeChanges);
    LessonStore store(dir.filePath(QStringLiteral("changed.sqlite")));
    const QString lesson = media(QStringLiteral("changing.mp3"), QByteArray(500, 'b'));
    LessonState state;
    state.position = 777;
    QVERIFY(store.save(lesson, state));
    QVERIFY(store.find(lesson));
    QFile file(lesson);
    if (sizeChanges) {
        QVERIFY(file.open(QIODevice::Append));
        file.write("more");
        file.close();
    } else {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moved back an hour with the size left at 500 bytes, so only the time differs from what
        // was saved.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
    }
    QVERIFY(!store.find(lesson)); // its old marks would point into other sound
    // A path with no file behind it finds nothing either.
    QVERIFY(!store.find(lesson + QStringLiteral(".missing")));
}

void tst_LessonStore::schemaIsVersioned()
{
    // A database of an older build (no tables yet) is migrated forward; one
    // of a newer build is left alone.
    const QString older = dir.filePath(QStringLiteral("older.sqlite"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(older).constData(), &db), SQLITE_OK);
    // User version 0 and an unrelated table: the store has to treat the file as its own, only
    // older, and add its tables to it.
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE other (x); PRAGMA user_version = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    {
        LessonStore store(older);
        QVERIFY(store.isOpen());
        QCOMPARE(store.version(), LessonStore::schemaVersion);
    }
}

// Each row is a user version the store must refuse, and a word its error string must contain.
void tst_LessonStore::unknownVersionsAreLeftAlone_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("said");
    QTest::newRow("a newer build's") << 99 << QStringLiteral("newer");
    // One flipped bit passes SQLite's integrity check.
    QTest::newRow("the sign bit flipped") << -2147483646 << QStringLiteral("damaged");
    QTest::newRow("a small negative") << -1 << QStringLiteral("damaged");
    QTest::newRow("another small negative") << -3 << QStringLiteral("damaged");
}

void tst_LessonStore::unknownVersionsAreLeftAlone()
{
    // A version we do not know: refused with a reason, the file as it was.
    QFETCH(int, version);
    QFETCH(QString, said);
    const QString path = dir.filePath(QStringLiteral("version%1.sqlite").arg(version));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The extra table gives the file content, so a byte-for-byte comparison after the refused open
    // means something.
    const QByteArray sql = "CREATE TABLE kept (x); PRAGMA user_version = " + QByteArray::number(version) + ';';
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QByteArray before = contentOf(path);
    {
        LessonStore store(path);
        QVERIFY(!store.isOpen());
        QVERIFY2(store.errorString().contains(said), qPrintable(store.errorString()));
        // Refused at opening, so a save also fails and writes nothing.
        QVERIFY(!store.save(media(QStringLiteral("any.mp3"), "x"), LessonState()));
    }
    // Compared after the store is destroyed, so nothing it could do on closing slips past.
    QCOMPARE(contentOf(path), before);
}

void tst_LessonStore::badDatabaseFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("these are not the lessons you are looking for\n");
    // The explicit length keeps the bytes past the embedded NUL, which would otherwise end the
    // literal; the 0xff run follows it.
    QTest::newRow("a damaged header") << QByteArray("SQLite format 3\0garbage garbage garbage", 40) + QByteArray(4000, '\xff');
}

void tst_LessonStore::badDatabaseFiles()
{
    // Not a database: the player goes on without lesson data; the file is
    // not overwritten.
    QFETCH(QByteArray, content);
    const QString path = media(QStringLiteral("bad.sqlite"), content);
    {
        LessonStore store(path);
        QVERIFY(!store.isOpen());
        QVERIFY(!store.errorString().isEmpty());
        QVERIFY(!store.find(path));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // A folder path cannot be opened as a database either.
    QVERIFY(!LessonStore(dir.path()).isOpen()); // a folder
}

// The row's size and modification time are those of the file, taken as UTC milliseconds since the
// epoch, so the store accepts it as the same recording.
void tst_LessonStore::attemptsKeptOverDays()
{
    // A database of the first schema, with a lesson in it: migrated, the
    // lesson kept (its places marked as the recording's units until it is
    // saved again), the checks added and read back after a restart.
    const QString database = dir.filePath(QStringLiteral("attempts.sqlite"));
    const QString lesson = media(QStringLiteral("checked.mp3"), QByteArray(300, 'c'));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE lesson (path TEXT NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL,"
                          " mark_in INTEGER NOT NULL DEFAULT 0, mark_out INTEGER NOT NULL DEFAULT 0,"
                          " position INTEGER NOT NULL DEFAULT 0, speed REAL NOT NULL DEFAULT 1.0,"
                          " sentence INTEGER NOT NULL DEFAULT -1, drill TEXT NOT NULL DEFAULT '',"
                          " updated INTEGER NOT NULL, PRIMARY KEY (path)); PRAGMA user_version = 1;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // Its places are in the recording's own units.
    const QFileInfo info(lesson);
    const QByteArray row = "INSERT INTO lesson (path, size, modified, mark_in, mark_out, position, updated) VALUES ('"
                           + info.absoluteFilePath().toUtf8() + "', " + QByteArray::number(info.size()) + ", "
                           + QByteArray::number(info.lastModified().toUTC().toMSecsSinceEpoch())
                           + ", 12800, 32000, 15360, 0);";
    QCOMPARE(sqlite3_exec(db, row.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    LessonState state;
    state.position = 4242;
    {
        LessonStore store(database);
        QVERIFY2(store.isOpen(), qPrintable(store.errorString()));
        QCOMPARE(store.version(), LessonStore::schemaVersion);
        const std::optional<LessonState> old = store.find(lesson);
        // A row left by the first schema comes back flagged as being in the recording's units,
        // with no transcript or reference and a cursor of -1.
        QVERIFY(old && old->inStreamUnits);
        QCOMPARE(old->markIn, qint64(12800));
        QCOMPARE(old->markOut, qint64(32000));
        QCOMPARE(old->position, qint64(15360));
        QVERIFY(old->transcript.isEmpty() && old->reference.isEmpty()); // none chosen then
        QCOMPARE(old->cursor, -1);
        // Saving rewrites the row, so after the restart below the flag is off and the position is
        // the new one.
        QVERIFY(store.save(lesson, state)); // in file time now
        QVERIFY(store.attempts(lesson).isEmpty());
        Attempt first;
        // Given in UTC, so the time read back compares equal however the store keeps it.
        first.at = QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
        first.sentence = 3;
        first.score = 50;
        first.answerWords = 4;
        first.correct = 2;
        first.soundsAlike = 1;
        first.wrongWord = 1;
        first.order = 2;
        first.missed = {QStringLiteral("there"), QStringLiteral("cat")};
        QVERIFY(store.addAttempt(lesson, first));
        Attempt second = first;
        second.at = first.at.addDays(2);
        second.score = 100;
        second.correct = 4;
        second.soundsAlike = 0;
        second.wrongWord = 0;
        second.order = 0;
        second.hints = 2;
        second.missed.clear();
        QVERIFY(store.addAttempt(lesson, second));
    }
    LessonStore again(database);
    QCOMPARE(again.find(lesson)->position, qint64(4242));
    QVERIFY(!again.find(lesson)->inStreamUnits);
    const QVector<Attempt> kept = again.attempts(lesson);
    // Both checks come back, the earlier one first, each with its own counts and its missed words
    // in the order given.
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].at, QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC));
    QCOMPARE(kept[0].sentence, 3);
    QCOMPARE(kept[0].score, 50);
    QCOMPARE(kept[0].soundsAlike, 1);
    QCOMPARE(kept[0].wrongWord, 1);
    QCOMPARE(kept[0].order, 2);
    QCOMPARE(kept[0].missed, (QStringList{QStringLiteral("there"), QStringLiteral("cat")}));
    QCOMPARE(kept[1].wrongWord, 0);
    QCOMPARE(kept[1].order, 0);
    QCOMPARE(kept[1].score, 100);
    QCOMPARE(kept[1].hints, 2);
    QVERIFY(kept[1].missed.isEmpty());
    // A recording with no checks gives an empty list, not a failure.
    QVERIFY(again.attempts(media(QStringLiteral("unchecked.mp3"), "x")).isEmpty());
}

void tst_LessonStore::attemptsWithoutAWritableDatabase()
{
    // Read-only, or not a database: the check is not kept, and says why.
    // Read-only means a file system mounted so where that can be done (as
    // root, whom file permissions do not stop), else a file without write
    // permission.
    const QString lesson = media(QStringLiteral("readonly.mp3"), "y");
    // The store is first opened while it can still write, so the database and its tables exist
    // before the file or its file system is made read-only.
    SmallFileSystem folder(QStringLiteral("1m"));
    const QString readOnly = QDir(folder.path()).filePath(QStringLiteral("lessons.sqlite"));
    {
        LessonStore store(readOnly);
        QVERIFY2(store.isOpen(), qPrintable(store.errorString()));
    }
    if (folder.isMounted())
        QVERIFY(folder.makeReadOnly());
    else
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    Attempt attempt;
    attempt.at = QDateTime::currentDateTimeUtc();
    {
        LessonStore store(readOnly);
        // Opening a read-only database is not the failure here; adding a check is, and it has to
        // leave a reason.
        QVERIFY(!store.addAttempt(lesson, attempt));
        QVERIFY(!store.errorString().isEmpty());
    }
    // A file that is not a database fails at adding and reading checks alike, each time with a
    // reason.
    LessonStore broken(media(QStringLiteral("broken.sqlite"), "not a database at all"));
    QVERIFY(!broken.addAttempt(lesson, attempt));
    QVERIFY(!broken.errorString().isEmpty());
    QVERIFY(broken.attempts(lesson).isEmpty());
}

void tst_LessonStore::aLockedDatabaseDoesNotHoldTheWindow()
{
    // Another program holds the database: a save gives up after a short
    // wait (the window saves the lesson's place every few seconds) and
    // works again once the database is free.
    const QString path = dir.filePath(QStringLiteral("locked.sqlite"));
    const QString lesson = media(QStringLiteral("locked.mp3"), "z");
    LessonStore store(path);
    QVERIFY2(store.isOpen(), qPrintable(store.errorString()));
    // A second connection on the same file; its exclusive transaction holds the lock until the
    // commit below.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer waited;
    waited.start();
    LessonState state;
    state.position = 42;
    QVERIFY(!store.save(lesson, state));
    const qint64 heldMs = waited.elapsed();
    // The bound is ten times the store's own busy wait, so the save has to give up instead of
    // blocking for as long as the lock is held.
    QVERIFY2(heldMs < 10 * LessonStore::busyWaitMs, qPrintable(QStringLiteral("held %1 ms").arg(heldMs)));
    QCOMPARE(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The lock is gone now, and the same save has to work at once, with no reopening.
    QVERIFY(store.save(lesson, state));
    QCOMPARE(store.find(lesson)->position, 42);
}

void tst_LessonStore::migratedFromEveryVersion_data()
{
    // One row for every version below the current one, 0 included, so every migration path is run.
    QTest::addColumn<int>("from");
    for (int version = 0; version < LessonStore::schemaVersion; ++version)
        QTest::addRow("version %d", version) << version;
}

void tst_LessonStore::migratedFromEveryVersion()
{
    // A database as each earlier version left it, with a lesson and a check
    // where it had them: migrated to this one, nothing lost, the review's
    // cards kept from then on.
    QFETCH(int, from);
    const QString database = dir.filePath(QStringLiteral("from%1.sqlite").arg(from));
    const QString lesson = media(QStringLiteral("from%1.mp3").arg(from), QByteArray(100 + from, 'm'));
    const QFileInfo info(lesson);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    // Builds the database as the build of that version left it, by running each step's migration
    // in turn; version 0 gets no tables at all.
    for (int step = 1; step <= from; ++step) {
        QVERIFY(LessonStore::migrationTo(step));
        QCOMPARE(sqlite3_exec(db, LessonStore::migrationTo(step), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Set by hand, as the migrations run here are not checked to set it themselves.
    QCOMPARE(sqlite3_exec(db, QByteArray("PRAGMA user_version = " + QByteArray::number(from) + ';').constData(),
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // The lesson table exists from version 1 on, and the attempt table from version 2 on, so rows
    // are only added where their tables exist.
    if (from >= 1) {
        const QByteArray row = "INSERT INTO lesson (path, size, modified, mark_in, mark_out, position, updated) "
                               "VALUES ('" + info.absoluteFilePath().toUtf8() + "', " + QByteArray::number(info.size())
                               + ", " + QByteArray::number(info.lastModified().toUTC().toMSecsSinceEpoch())
                               + ", 1000, 2000, 1500, 0);";
        QCOMPARE(sqlite3_exec(db, row.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    if (from >= 2) {
        // The C++ escape puts a real newline in the SQL string; the store has to read that as two
        // words, cat and sat.
        const QByteArray row = "INSERT INTO attempt (path, at, sentence, score, answer_words, correct, missing, extra, "
                               "misspelt, sounds_alike, wrong_form, hints, missed) VALUES ('"
                               + info.absoluteFilePath().toUtf8() + "', 1765000000000, 2, 60, 5, 3, 2, 0, 0, 0, 0, 1, "
                               "'cat\nsat');";
        QCOMPARE(sqlite3_exec(db, row.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);

    LessonStore store(database);
    QVERIFY2(store.isOpen(), qPrintable(store.errorString()));
    QCOMPARE(store.version(), LessonStore::schemaVersion);
    if (from >= 1) {
        const std::optional<LessonState> kept = store.find(lesson);
        QVERIFY(kept);
        QCOMPARE(kept->markOut, qint64(2000));
    }
    const QVector<Attempt> checks = store.attempts(lesson);
    QCOMPARE(checks.size(), from >= 2 ? 1 : 0);
    if (from >= 2) {
        QCOMPARE(checks[0].score, 60);
        QCOMPARE(checks[0].missed, (QStringList{QStringLiteral("cat"), QStringLiteral("sat")}));
        // cat and sat, each missed once, are the only two words.
        QCOMPARE(store.mostMissed(5).size(), 2);
    }
    // No version had cards, so none are due after migration, and a new card can be saved and
    // counted.
    QCOMPARE(store.dueCount(QDate(2030, 1, 1)), 0);
    ReviewCard card;
    card.path = lesson;
    card.answer = QStringLiteral("The cat sat.");
    card.due = QDate(2026, 12, 20);
    QVERIFY2(store.saveCard(card), qPrintable(store.errorString()));
    QCOMPARE(store.dueCount(QDate(2026, 12, 20)), 1);
}

// Six cards whose due days are 3, -4, 0, -1, 7 and 40 days from today; Later. is then moved to 2.
// Due by today: Overdue., Yesterday. and Today., 3 in all. Due within seven days: those three plus
// Later. and Next week., 5 in all. By day over eight days: the three up to today count on day 0,
// Later. on day 2 and Next week. on day 7; Far off. lies past the days asked.
void tst_LessonStore::reviewCards()
{
    const QString database = dir.filePath(QStringLiteral("cards.sqlite"));
    const QString one = media(QStringLiteral("one.mp3"), "one");
    const QString two = media(QStringLiteral("two.mp3"), "two");
    const QDate today(2026, 12, 16);
    {
        LessonStore store(database);
        QVERIFY(store.isOpen());
        const struct {
            QString path;
            const char* answer;
            int dueIn;
        } made[] = {{one, "Later.", 3}, {two, "Overdue.", -4}, {one, "Today.", 0}, {two, "Yesterday.", -1},
                    {one, "Next week.", 7}, {two, "Far off.", 40}};
        for (const auto& each : made) {
            ReviewCard card;
            card.path = each.path;
            card.answer = QString::fromUtf8(each.answer);
            card.sentence = 4;
            card.start = 1'500'000;
            card.end = 3'250'000;
            card.ease = 2.36;
            card.interval = 6;
            card.repetitions = 2;
            card.lastScore = 70;
            card.due = today.addDays(each.dueIn);
            QVERIFY2(store.saveCard(card), qPrintable(store.errorString()));
            // A new card is given an id when it is saved.
            QVERIFY(card.id > 0);
        }
        // Saved again: the same card, changed.
        ReviewCard later = *store.card(one, QStringLiteral("Later."));
        later.due = today.addDays(2);
        const qint64 id = later.id;
        QVERIFY(store.saveCard(later));
        // A card that has an id is updated in place and keeps that id, not added again.
        QCOMPARE(later.id, id);
    }
    LessonStore store(database); // after a restart
    const QVector<ReviewCard> due = store.dueCards(today);
    QStringList answers;
    for (const ReviewCard& card : due)
        answers << card.answer;
    // The longest overdue first.
    QCOMPARE(answers, (QStringList{QStringLiteral("Overdue."), QStringLiteral("Yesterday."), QStringLiteral("Today.")}));
    // The limit caps the list at one card.
    QCOMPARE(store.dueCards(today, 1).size(), 1);
    QCOMPARE(store.dueCount(today), 3);
    QCOMPARE(store.dueCount(today.addDays(7)), 5);
    // The overdue on the first day; the far one after the days asked.
    QCOMPARE(store.dueByDay(today, 8), (QVector<int>{3, 0, 1, 0, 0, 0, 0, 1}));
    const ReviewCard back = *store.card(two, QStringLiteral("Overdue."));
    // The path comes back absolute, whatever form it was saved in.
    QCOMPARE(back.path, QFileInfo(two).absoluteFilePath());
    QCOMPARE(back.sentence, 4);
    QCOMPARE(back.start, int64_t(1'500'000));
    QCOMPARE(back.end, int64_t(3'250'000));
    QCOMPARE(back.ease, 2.36);
    QCOMPARE(back.interval, 6);
    QCOMPARE(back.repetitions, 2);
    QCOMPARE(back.lastScore, 70);
    // two has no card with this answer; it belongs to one.
    QVERIFY(!store.card(two, QStringLiteral("Today.")));
    QVERIFY(!store.card(one + QStringLiteral(".gone"), QStringLiteral("Today.")));
}

void tst_LessonStore::cardsFollowAMovedRecording()
{
    // A recording moved to another folder (its size and time of change go
    // with it) takes its cards along once it is opened there; a recording
    // that is another file of the same size does not, nor does one whose
    // old path still exists.
    const QString database = dir.filePath(QStringLiteral("moved.sqlite"));
    const QString first = media(QStringLiteral("moved.mp3"), "moved recording");
    // One byte shorter than the moved recording (14 bytes against 15), so it can never pass for
    // it.
    const QString stays = media(QStringLiteral("stays.mp3"), "other recordin");
    LessonStore store(database);
    for (const QString& path : {first, stays}) {
        ReviewCard card;
        card.path = path;
        const QFileInfo info(path);
        // The size and UTC time of change saved with each card are what a relocation compares
        // against.
        card.size = info.size();
        card.modified = info.lastModified().toUTC().toMSecsSinceEpoch();
        card.answer = QStringLiteral("A sentence.");
        card.due = QDate(2026, 12, 16);
        QVERIFY(store.saveCard(card));
    }
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString moved = dir.filePath(QStringLiteral("elsewhere/renamed.mp3"));
    const QDateTime changed = QFileInfo(first).lastModified();
    QVERIFY(QFile::rename(first, moved));
    // The rename has to keep the time of change, or the moved file could not be matched.
    QCOMPARE(QFileInfo(moved).lastModified(), changed);
    // Another file of the same size but another time: not the recording.
    const QString impostor = media(QStringLiteral("impostor.mp3"), "moved recording");
    QFile touched(impostor);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(changed.addSecs(-7200), QFileDevice::FileModificationTime));
    touched.close();
    QCOMPARE(store.relocateCards(impostor), 0);
    QCOMPARE(store.relocateCards(moved), 1);
    QVERIFY(store.card(moved, QStringLiteral("A sentence.")));
    QVERIFY(!store.card(first, QStringLiteral("A sentence.")));
    // The card already stands at the new path, so a second call has nothing left to move.
    QCOMPARE(store.relocateCards(moved), 0); // once
    // A copy of a recording still in its place leaves the cards there.
    const QString copy = dir.filePath(QStringLiteral("elsewhere/copy.mp3"));
    QVERIFY(QFile::copy(stays, copy));
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadWrite));
    QVERIFY(copied.setFileTime(QFileInfo(stays).lastModified(), QFileDevice::FileModificationTime));
    copied.close();
    QCOMPARE(store.relocateCards(copy), 0);
    QVERIFY(store.card(stays, QStringLiteral("A sentence.")));
    // A path with no file moves nothing.
    QCOMPARE(store.relocateCards(dir.filePath(QStringLiteral("nothing.mp3"))), 0);
}

void tst_LessonStore::checksByDayAndWordsMissed()
{
    const QString database = dir.filePath(QStringLiteral("days.sqlite"));
    const QString one = media(QStringLiteral("days1.mp3"), "1");
    const QString two = media(QStringLiteral("days2.mp3"), "2");
    LessonStore store(database);
    const QDate first(2026, 11, 2);
    const auto check = [&](const QString& path, const QDate& day, int hour, int score, int words, int missing,
                           int extra, const QStringList& missed) {
        Attempt attempt;
        // Local time, so that 0:15 and 23:15 fall on the same day of the learner's own calendar.
        attempt.at = QDateTime(day, QTime(hour, 15)); // local time, as the learner practised
        attempt.sentence = 1;
        attempt.score = score;
        attempt.answerWords = words;
        attempt.missing = missing;
        attempt.extra = extra;
        attempt.misspelt = 1;
        attempt.hints = 1;
        attempt.missed = missed;
        return store.addAttempt(path, attempt);
    };
    QVERIFY(check(one, first, 0, 50, 10, 4, 1, {QStringLiteral("Their"), QStringLiteral("cat")}));
    QVERIFY(check(two, first, 23, 100, 6, 0, 0, {}));
    QVERIFY(check(one, first.addDays(2), 9, 80, 5, 1, 2, {QStringLiteral("their")}));
    QVERIFY(check(two, first.addDays(5), 12, 70, 4, 0, 0, {QStringLiteral("their"), QStringLiteral("dog")}));
    // Only days that have checks come back: the first day and the one two days on; the check five
    // days on is outside the range.
    const QVector<DayTotals> days = store.dailyTotals(first, first.addDays(2));
    QCOMPARE(days.size(), 2); // the day after five is not asked for
    QCOMPARE(days[0].day, first); // midnight and 23:15 are both that day
    QCOMPARE(days[0].checks, 2);
    // The expected sums fit answer words less missing plus extra for each check: 10 - 4 + 1 and 6
    // - 0 + 0 make 13, and on the later day 5 - 1 + 2 makes 6.
    QCOMPARE(days[0].words, 6 + 1 + 6);
    // The first day's two scores, 50 and 100, average to 75; each check adds one misspelling and
    // one hint, giving 2 of each.
    QCOMPARE(days[0].meanScore, 75.0);
    QCOMPARE(days[0].mistakes.missing, 4);
    QCOMPARE(days[0].mistakes.extra, 1);
    QCOMPARE(days[0].mistakes.misspelt, 2);
    QCOMPARE(days[0].hints, 2);
    QCOMPARE(days[1].day, first.addDays(2));
    QCOMPARE(days[1].words, 4 + 2);
    QCOMPARE(store.dailyTotals(first.addDays(3), first.addDays(4)).size(), 0);
    // Their and their count as one word, missed three times; cat and dog tie at once each, so only
    // the count of the second is checked.
    const QVector<MissedWord> missed = store.mostMissed(2);
    QCOMPARE(missed.size(), 2);
    QCOMPARE(missed[0].word, QStringLiteral("their")); // whatever its case
    QCOMPARE(missed[0].times, 3);
    QCOMPARE(missed[0].path, QFileInfo(two).absoluteFilePath()); // the last time
    QCOMPARE(missed[1].times, 1);
}

LENMOSS_TEST_MAIN(tst_LessonStore)
#include "tst_lessonstore.moc"
