#include "lessonstore.h"
#include "smallfilesystem.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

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

private:
    QString media(const QString& name, const QByteArray& bytes);
    static QByteArray contentOf(const QString& path);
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
    QVERIFY(!again.find(media(QStringLiteral("other.mp3"), QByteArray(1000, 'a'))));
}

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
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
    }
    QVERIFY(!store.find(lesson)); // its old marks would point into other sound
    QVERIFY(!store.find(lesson + QStringLiteral(".missing")));
}

void tst_LessonStore::schemaIsVersioned()
{
    // A database of an older build (no tables yet) is migrated forward; one
    // of a newer build is left alone.
    const QString older = dir.filePath(QStringLiteral("older.sqlite"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(older).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE other (x); PRAGMA user_version = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    {
        LessonStore store(older);
        QVERIFY(store.isOpen());
        QCOMPARE(store.version(), LessonStore::schemaVersion);
    }
}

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
    const QByteArray sql = "CREATE TABLE kept (x); PRAGMA user_version = " + QByteArray::number(version) + ';';
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QByteArray before = contentOf(path);
    {
        LessonStore store(path);
        QVERIFY(!store.isOpen());
        QVERIFY2(store.errorString().contains(said), qPrintable(store.errorString()));
        QVERIFY(!store.save(media(QStringLiteral("any.mp3"), "x"), LessonState()));
    }
    QCOMPARE(contentOf(path), before);
}

void tst_LessonStore::badDatabaseFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("these are not the lessons you are looking for\n");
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
    QVERIFY(!LessonStore(dir.path()).isOpen()); // a folder
}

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
        QVERIFY(old && old->inStreamUnits);
        QCOMPARE(old->markIn, qint64(12800));
        QCOMPARE(old->markOut, qint64(32000));
        QCOMPARE(old->position, qint64(15360));
        QVERIFY(old->transcript.isEmpty() && old->reference.isEmpty()); // none chosen then
        QCOMPARE(old->cursor, -1);
        QVERIFY(store.save(lesson, state)); // in file time now
        QVERIFY(store.attempts(lesson).isEmpty());
        Attempt first;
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
    QVERIFY(again.attempts(media(QStringLiteral("unchecked.mp3"), "x")).isEmpty());
}

void tst_LessonStore::attemptsWithoutAWritableDatabase()
{
    // Read-only, or not a database: the check is not kept, and says why.
    // Read-only means a file system mounted so where that can be done (as
    // root, whom file permissions do not stop), else a file without write
    // permission.
    const QString lesson = media(QStringLiteral("readonly.mp3"), "y");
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
        QVERIFY(!store.addAttempt(lesson, attempt));
        QVERIFY(!store.errorString().isEmpty());
    }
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
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer waited;
    waited.start();
    LessonState state;
    state.position = 42;
    QVERIFY(!store.save(lesson, state));
    const qint64 heldMs = waited.elapsed();
    QVERIFY2(heldMs < 10 * LessonStore::busyWaitMs, qPrintable(QStringLiteral("held %1 ms").arg(heldMs)));
    QCOMPARE(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    QVERIFY(store.save(lesson, state));
    QCOMPARE(store.find(lesson)->position, 42);
}

LENMOSS_TEST_MAIN(tst_LessonStore)
#include "tst_lessonstore.moc"
