/*
 * Tests crash recovery for a transcript: Journal records written by recovery::encode and read back
 * by recovery::decode, and RecoveryJournal, which follows a QTextDocument and keeps a .journal
 * file for it in a folder. The slots check a round trip of every field, the refusal of damaged
 * bytes, and the lines shown in a recovery offer. They also check how the journal files follow
 * typing, saving and switching documents, and how pending() lists them oldest first and renames
 * the bad ones. The rest covers a transcript's file that changed since the edits began, a folder
 * that cannot be written, and a full disk. Two helpers read the folder back, by file name and by
 * the plain text of each journal.
 */
#include "journalfile.h"
#include "recoveryjournal.h"
#include "smallfilesystem.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using recovery::Journal;
using recovery::RecoveryJournal;

class tst_RecoveryJournal : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void unsavedLines_data();
    void unsavedLines();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void followsTheDocument();
    void pendingOldestFirstAndDamagedSetAside();
    void baseOfTheTranscript();
    void unwritableFolderIsToldOnce();
    void fullDiskKeepsTheGoodJournal_data();
    void fullDiskKeepsTheGoodJournal();

private:
    static QStringList journalsIn(const QString& folder);
    static QString textOf(const QString& path);
};

QStringList tst_RecoveryJournal::journalsIn(const QString& folder)
{
    // Only names ending in .journal count, so .tmp and .damaged files are left out.
    return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

// Gives an empty string for a file that cannot be opened, and "<reason>" for one that cannot be
// decoded, so a failed comparison shows why.
QString tst_RecoveryJournal::textOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString why;
    const std::optional<Journal> journal = recovery::decode(file.readAll(), &why);
    if (!journal)
        return QStringLiteral("<%1>").arg(why);
    QTextDocument document;
    document.setHtml(journal->html);
    return document.toPlainText();
}

void tst_RecoveryJournal::roundTrip()
{
    Journal journal;
    journal.id = QStringLiteral("abc");
    journal.transcript = QStringLiteral("/lessons/l\u00e9\u00e7on.mp3.html");
    journal.media = QStringLiteral("/lessons/l\u00e9\u00e7on.mp3");
    // Times carry milliseconds and UTC, so the round trip must keep both exactly.
    journal.written = QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12, 345), Qt::UTC);
    journal.baseSize = 1234;
    journal.baseModified = QDateTime(QDate(2026, 12, 1), QTime(9, 0, 0, 1), Qt::UTC);
    // An empty paragraph and leading spaces: firstLines(3) below skips the empty line and trims
    // the spaces.
    journal.html = QStringLiteral("<p>first line</p><p></p><p>  second \u201cline\u201d</p><p>third</p><p>fourth</p>");
    QString why;
    const std::optional<Journal> back = recovery::decode(recovery::encode(journal), &why);
    QVERIFY2(back, qPrintable(why));
    QCOMPARE(back->id, journal.id);
    QCOMPARE(back->transcript, journal.transcript);
    QCOMPARE(back->media, journal.media);
    QCOMPARE(back->written, journal.written);
    QCOMPARE(back->baseSize, journal.baseSize);
    QCOMPARE(back->baseModified, journal.baseModified);
    QCOMPARE(back->html, journal.html);
    QCOMPARE(back->firstLines(3), QStringLiteral("first line\nsecond \u201cline\u201d\nthird"));

    // Tables nested 20,000 deep (the text engine takes minutes over them):
    // no lines are shown, nothing is laid out.
    journal.html = QStringLiteral("<table><tr><td>").repeated(20000) + QStringLiteral("deep text");
    // Tested on the Journal itself, without encoding: the deep nesting must give an empty preview
    // rather than be laid out.
    QCOMPARE(journal.firstLines(3), QString());
}

void tst_RecoveryJournal::unsavedLines_data()
{
    // What the recovery offer shows: the lines the transcript's file does
    // not hold yet, not the first lines the learner saved long ago.
    QTest::addColumn<QByteArray>("saved"); // the transcript's file; empty: none
    QTest::addColumn<QString>("shown");
    // The saved file holds one, two and three; the lines after those, "four, new", "two" and
    // "five, new", are shown in order, though "two" also appears among the saved ones.
    QTest::newRow("saved the first three") << QByteArray("<html><body><p>one</p><p>two</p><p>three</p></body></html>")
                                           << QStringLiteral("four, new\ntwo\nfive, new");
    QTest::newRow("nothing saved yet") << QByteArray() << QStringLiteral("one\ntwo\nthree");
    // When every line is saved there is nothing new to show, and the first three lines are shown
    // instead.
    QTest::newRow("saved all of it") << QByteArray("<p>one</p><p>two</p><p>three</p><p>four, new</p><p>two</p><p>five, new</p>")
                                     << QStringLiteral("one\ntwo\nthree");
    QTest::newRow("a page the engine would take minutes over")
        << (QByteArray("<table><tr><td>").repeated(20000) + "one") << QStringLiteral("one\ntwo\nthree");
}

void tst_RecoveryJournal::unsavedLines()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    Journal journal;
    journal.transcript = dir.filePath(QStringLiteral("lesson.mp3.html"));
    journal.html = QStringLiteral("<p>one</p><p>two</p><p>three</p><p>four, new</p><p>two</p><p>five, new</p>");
    // An empty row means no file is written at all.
    if (!saved.isEmpty()) {
        QFile file(journal.transcript);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(saved);
    }
    QCOMPARE(journal.unsavedLines(3), shown);
}

void tst_RecoveryJournal::damagedFilesAreRefused_data()
{
    Journal journal;
    journal.id = QStringLiteral("abc");
    journal.html = QStringLiteral("<p>words</p>");
    const QByteArray good = recovery::encode(journal);
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // Only the bytes up to and including the first newline.
    QTest::newRow("cut after the first line") << good.left(good.indexOf('\n') + 1);
    QTest::newRow("cut in the middle") << good.left(good.size() / 2);
    QTest::newRow("last byte missing") << good.left(good.size() - 1);
    QByteArray flipped = good;
    // Flips one bit of the byte 10 from the end.
    flipped[flipped.size() - 10] = char(flipped.at(flipped.size() - 10) ^ 0x20);
    QTest::newRow("one byte changed") << flipped;
    QTest::newRow("zeros") << QByteArray(4096, '\0');
    QTest::newRow("another program's file") << QByteArray("<html><body>hello</body></html>");
    // A journal encoded without an id is refused on decoding.
    QTest::newRow("no id") << [] {
        Journal empty;
        empty.html = QStringLiteral("x");
        return recovery::encode(empty);
    }();
}

void tst_RecoveryJournal::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QString why;
    QVERIFY(!recovery::decode(bytes, &why));
    // Each refusal comes with a reason.
    QVERIFY(!why.isEmpty());
}

void tst_RecoveryJournal::followsTheDocument()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journals"));
    QTextDocument document;
    RecoveryJournal journal(&document, folder);
    journal.documentReplaced(QString(), QString());
    QTextCursor cursor(&document);

    // Typed: on the disk within a second.
    QElapsedTimer clock;
    clock.start();
    cursor.insertText(QStringLiteral("typed words"));
    // No flush here: the journal must reach the disk by itself within the second.
    QTRY_COMPARE_WITH_TIMEOUT(journalsIn(folder).size(), 1, 1000);
    QVERIFY(clock.elapsed() < 1000);
    const QString path = folder + QLatin1Char('/') + journalsIn(folder).first();
    QCOMPARE(textOf(path), QStringLiteral("typed words"));
    cursor.insertText(QStringLiteral(" and more"));
    // flush writes at once, so the file can be read straight after.
    journal.flush();
    QCOMPARE(textOf(path), QStringLiteral("typed words and more"));
    QCOMPARE(journalsIn(folder).size(), 1); // the same document keeps one journal

    // Saved (unmodified): nothing left to recover.
    document.setModified(false);
    journal.flush();
    QCOMPARE(journalsIn(folder), QStringList());

    // Switched away while still modified: the journal stays for the next start.
    cursor.insertText(QStringLiteral(" unsaved"));
    journal.flush();
    QCOMPARE(journalsIn(folder).size(), 1);
    // Switching to another document keeps the modified one's journal.
    journal.documentReplaced(dir.filePath(QStringLiteral("other.html")), QString());
    journal.flush();
    QCOMPARE(journalsIn(folder).size(), 1);
    // The next document has a journal of its own.
    cursor.insertText(QStringLiteral("!"));
    journal.flush();
    QCOMPARE(journalsIn(folder).size(), 2);

    // The next run opens that document again while its journal is kept for
    // later: the new text gets a journal of its own, the kept one stays.
    const QString other = dir.filePath(QStringLiteral("other.html"));
    // The kept journal's name: the first 32 hex characters of the SHA-256 of the document's path,
    // plus ".journal".
    const QString kept = folder + QLatin1Char('/')
                         + QString::fromLatin1(QCryptographicHash::hash(other.toUtf8(), QCryptographicHash::Sha256)
                                                   .toHex()
                                                   .left(32))
                         + QStringLiteral(".journal");
    const QString keptText = textOf(kept);
    QTextDocument nextRun;
    RecoveryJournal nextJournal(&nextRun, folder);
    // A second RecoveryJournal opens the same path in the same folder, as the next run would.
    nextJournal.documentReplaced(other, QString());
    QTextCursor(&nextRun).insertText(QStringLiteral("fresh"));
    nextJournal.flush();
    // The fresh text does not overwrite the kept journal, so there are now three files.
    QCOMPARE(journalsIn(folder).size(), 3);
    QCOMPARE(textOf(kept), keptText);
    QVERIFY(keptText.endsWith(QLatin1Char('!')));
}

void tst_RecoveryJournal::pendingOldestFirstAndDamagedSetAside()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    Journal older;
    older.id = QStringLiteral("older");
    // Written 60 and 30 seconds ago, so the order is set by time, not by name or by the order of
    // writing.
    older.written = QDateTime::currentDateTimeUtc().addSecs(-60);
    older.html = QStringLiteral("old");
    Journal newer = older;
    newer.id = QStringLiteral("newer");
    newer.written = older.written.addSecs(30);
    // The newer one is written to disk first, so the order cannot come from the files' creation.
    write(QStringLiteral("newer.journal"), recovery::encode(newer));
    write(QStringLiteral("older.journal"), recovery::encode(older));
    // A journal cut to its first 40 bytes.
    write(QStringLiteral("broken.journal"), recovery::encode(older).left(40));
    // A whole journal whose id does not match its file's name is set aside too.
    write(QStringLiteral("misnamed.journal"), recovery::encode(older)); // says it is "older"
    // Does not end in .journal, so it is neither read nor renamed.
    write(QStringLiteral("x.journal.tmp"), QByteArray("not a journal's name"));

    QStringList setAside;
    const QList<Journal> found = RecoveryJournal::pending(dir.path(), &setAside);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).id, QStringLiteral("older"));
    QCOMPARE(found.at(1).id, QStringLiteral("newer"));
    // The cut journal and the misnamed one.
    QCOMPARE(setAside.size(), 2);
    // Renamed, never deleted; the next look finds them no more.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("broken.journal.damaged"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("misnamed.journal.damaged"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("x.journal.tmp"))));
    setAside.clear();
    // Renamed to .damaged, they are not read again, so this time nothing is set aside.
    QCOMPARE(RecoveryJournal::pending(dir.path(), &setAside).size(), 2);
    QVERIFY(setAside.isEmpty());
}

void tst_RecoveryJournal::baseOfTheTranscript()
{
    // The journal knows whether its transcript's file was changed after the
    // unsaved edits began.
    QTemporaryDir dir;
    const QString transcript = dir.filePath(QStringLiteral("lesson.mp3.html"));
    QFile file(transcript);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p>saved</p>");
    file.close();
    QTextDocument document;
    RecoveryJournal journal(&document, dir.filePath(QStringLiteral("journals")));
    journal.documentReplaced(transcript, dir.filePath(QStringLiteral("lesson.mp3")));
    QTextCursor(&document).insertText(QStringLiteral("edit"));
    journal.flush();
    QStringList setAside;
    QList<Journal> found = RecoveryJournal::pending(journal.folder(), &setAside);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().transcript, transcript);
    QCOMPARE(found.first().media, dir.filePath(QStringLiteral("lesson.mp3")));
    // The file is just as it was when the edits began.
    QVERIFY(found.first().baseUnchanged());

    QVERIFY(file.open(QIODevice::Append));
    file.write("<p>written elsewhere</p>");
    file.close();
    QVERIFY(!found.first().baseUnchanged());
    QVERIFY(QFile::remove(transcript));
    // A removed file also counts as changed.
    QVERIFY(!found.first().baseUnchanged());
}

void tst_RecoveryJournal::unwritableFolderIsToldOnce()
{
    // A file where the folder should be: nothing can be written there, even
    // by root.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journals"));
    // A plain file at the folder's path.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTextDocument document;
    RecoveryJournal journal(&document, folder);
    QSignalSpy failed(&journal, &RecoveryJournal::failed);
    QTextCursor cursor(&document);
    for (int i = 0; i < 3; ++i) {
        cursor.insertText(QStringLiteral("word "));
        journal.flush();
    }
    // Three failing flushes, and the failure is signalled once.
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QCOMPARE(document.toPlainText(), QStringLiteral("word word word ")); // the text goes on

    // Writable again: a later failure is told again.
    QVERIFY(QFile::remove(folder));
    cursor.insertText(QStringLiteral("saved"));
    journal.flush();
    QCOMPARE(journalsIn(folder).size(), 1);
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    cursor.insertText(QStringLiteral("!"));
    journal.flush();
    // A failure after a success is signalled again.
    QCOMPARE(failed.size(), 2);
}

void tst_RecoveryJournal::fullDiskKeepsTheGoodJournal_data()
{
    QTest::addColumn<int>("typed");      // letters typed after the good start
    QTest::addColumn<bool>("filledFirst"); // the disk filled to the brim by another file
    QTest::newRow("far more than fits") << 200000 << false;
    // Less than a write buffer holds: a write that only fails when flushed.
    QTest::newRow("a little, on a full disk") << 2000 << true;
}

void tst_RecoveryJournal::fullDiskKeepsTheGoodJournal()
{
    QFETCH(int, typed);
    QFETCH(bool, filledFirst);
    // A file system of 64 KB, mounted for the test where that is allowed
    // (as root, on Linux).
    SmallFileSystem small(QStringLiteral("64k"));
    // Without the small file system the test is skipped, not failed.
    if (!small.isMounted())
        QSKIP("cannot mount a small file system here (needs root)");

    QTextDocument document;
    RecoveryJournal journal(&document, small.path());
    QSignalSpy failed(&journal, &RecoveryJournal::failed);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a good start"));
    journal.flush();
    QCOMPARE(failed.size(), 0);
    // The good journal, to be compared after the failures.
    const QString path = small.path() + QLatin1Char('/') + journalsIn(small.path()).first();
    if (filledFirst) {
        QFile filler(small.path() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Unbuffered, each write of 512 bytes reaches the disk, and the loop stops at the first
        // short or failed write.
        while (filler.write(QByteArray(512, 'f')) == 512) {
        }
    }

    // The write fails, the good journal stays whole.
    cursor.insertText(QString(typed, QLatin1Char('w')));
    journal.flush();
    cursor.insertText(QStringLiteral("x"));
    journal.flush();
    // Two failing flushes, one signal.
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(QStringLiteral("The disk is full")),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(textOf(path), QStringLiteral("a good start"));
    QCOMPARE(journalsIn(small.path()).size(), 1);
    // No half-written files left.
    QCOMPARE(QDir(small.path()).entryList(QDir::Files | QDir::Hidden).size(), filledFirst ? 2 : 1);
}

LENMOSS_TEST_MAIN(tst_RecoveryJournal)
#include "tst_recoveryjournal.moc"
