/*
 * Checks storage::writeWhole and storage::readRegular from the outside. The writes go into the
 * shared temporary folder `dir`, over a symbolic link, and onto a tiny mounted file system that
 * has been filled. The reads cover a regular file, an oversized one, a missing path, a folder, a
 * link, a FIFO and a device. Qt Test runs the slots in their declared order on one object, so
 * files an earlier slot leaves in `dir` stay there for later ones. writesAndReplaces runs first
 * and so sees `dir` empty.
 */
#include "safefile.h"
#include "hostilefiles.h"
#include "smallfilesystem.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Files written whole or not at all, never through a link; files read only
// when they are regular and small enough, never waiting on a FIFO.
class tst_SafeFile : public QObject
{
    Q_OBJECT
private slots:
    void writesAndReplaces();
    void replacesALinkNotItsTarget();
    void aFullDiskKeepsTheOldFile_data();
    void aFullDiskKeepsTheOldFile();
    void readsOnlyRegularFiles();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir;
};

// Returns the new file's full path, or an empty string when the file cannot be opened or takes
// fewer bytes than given; the file closes when `file` goes out of scope.
QString tst_SafeFile::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

void tst_SafeFile::writesAndReplaces()
{
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    QString error;
    QVERIFY2(storage::writeWhole(path, "first", &error), qPrintable(error));
    QCOMPARE(contentOf(path), QByteArray("first"));
    // A new file must give others neither read nor write: masking out those two bits must leave an
    // empty set.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    // Replaced, keeping the permissions the file had.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QVERIFY2(storage::writeWhole(path, "second, longer", &error), qPrintable(error));
    QCOMPARE(contentOf(path), QByteArray("second, longer"));
    // The replacement keeps the ReadOther bit the file had before, which a newly made file does
    // not get.
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther);
    // A document of the learner's is readable as their other files are.
    const QString shared = dir.filePath(QStringLiteral("shared.html"));
    // With the fourth argument true, even a newly made file comes out readable by others.
    QVERIFY(storage::writeWhole(shared, "<p>text</p>", &error, true));
    QVERIFY(QFile::permissions(shared) & QFileDevice::ReadOther);
    // Nothing left beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // No folder is made: a path into one that is missing fails.
    QVERIFY(!storage::writeWhole(dir.filePath(QStringLiteral("missing/file")), "x", &error));
    QVERIFY(!error.isEmpty());
    // The failed call must not have made the missing folder on its way.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void tst_SafeFile::replacesALinkNotItsTarget()
{
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const LinkToAFileOfTheLearners link(cache, dir.filePath(QStringLiteral("precious.txt")));
    QVERIFY(link.isMade());
    QVERIFY(storage::writeWhole(cache, "cached"));
    // The learner's file still holds its notes, and `cache` is no longer a link: it was replaced,
    // not written through.
    QVERIFY(link.untouched());
    QCOMPARE(contentOf(cache), QByteArray("cached"));
}

void tst_SafeFile::aFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // 100000 bytes is far more than a 32k file system can hold, so the write itself fails.
    QTest::newRow("more than the disk holds") << 100000;
    // Less than a write buffer: a failure only a flush would see.
    QTest::newRow("a little, the disk full") << 3000;
}

void tst_SafeFile::aFullDiskKeepsTheOldFile()
{
    QFETCH(int, size);
    SmallFileSystem small(QStringLiteral("32k"));
    if (!small.isMounted())
        QSKIP("cannot mount a small file system here (needs root)");
    const QString path = small.path() + QStringLiteral("/journal");
    QVERIFY(storage::writeWhole(path, "a good start"));
    QFile filler(small.path() + QStringLiteral("/filler"));
    // Unbuffered, each 512-byte write goes straight to the file system, so the loop stops at the
    // first short write, with the disk as full as it gets.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(512, 'f')) == 512) {
    }
    filler.close();
    QString error;
    QVERIFY(!storage::writeWhole(path, QByteArray(size, 'w'), &error));
    QVERIFY2(error.contains(QStringLiteral("The disk is full")), qPrintable(error));
    QCOMPARE(contentOf(path), QByteArray("a good start"));
    QCOMPARE(QDir(small.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
}

void tst_SafeFile::readsOnlyRegularFiles()
{
    const QString regular = write(QStringLiteral("regular"), "content");
    // value_or makes a missing result show as "none" in the comparison's message.
    QCOMPARE(storage::readRegular(regular, 100).value_or(QByteArray("none")), QByteArray("content"));
    // "content" is 7 bytes, over the limit of 3.
    QVERIFY(!storage::readRegular(regular, 3)); // larger than allowed
    QVERIFY(!storage::readRegular(dir.filePath(QStringLiteral("missing")), 100));
    QVERIFY(!storage::readRegular(dir.path(), 100)); // a folder
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(regular, link));
    // A link is refused even though its target is the regular file just read.
    QVERIFY(!storage::readRegular(link, 100));
#ifdef Q_OS_UNIX
    WaitingFifo fifo(dir.filePath(QStringLiteral("fifo")));
    QVERIFY(fifo.isMade());
    QVERIFY(!storage::readRegular(dir.filePath(QStringLiteral("fifo")), 100));
    // released() turns true only when a reader still had the FIFO open at release time; false
    // means readRegular never sat waiting on it.
    QVERIFY2(!fifo.released(), "the FIFO was waited on");
    QVERIFY(!storage::readRegular(QStringLiteral("/dev/zero"), 100)); // a device
#endif
}

LENMOSS_TEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
