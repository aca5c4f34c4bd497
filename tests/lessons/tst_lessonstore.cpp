#include "lessonstore.h"

#include <QFile>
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
    void badDatabaseFiles_data();
    void badDatabaseFiles();

private:
    QString media(const QString& name, const QByteArray& bytes);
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
    const QString newer = dir.filePath(QStringLiteral("newer.sqlite"));
    QCOMPARE(sqlite3_open(QFile::encodeName(newer).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 99;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    LessonStore store(newer);
    QVERIFY(!store.isOpen());
    QVERIFY(store.errorString().contains(QStringLiteral("newer")));
    QVERIFY(!store.save(media(QStringLiteral("any.mp3"), "x"), LessonState()));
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

QTEST_MAIN(tst_LessonStore)
#include "tst_lessonstore.moc"
