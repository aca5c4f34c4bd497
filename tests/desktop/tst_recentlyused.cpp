/*
 * Tests for how desktop::recentlyused::add writes an XBEL list of recently used files: it can
 * create a new list, it can merge into a list another program wrote, and it refuses input that is
 * not such a list. Each test calls add() and then reads the result back as namespaced XML.
 * bookmarks() maps each top-level bookmark to its href. application() picks one application entry
 * out of a bookmark by name. Every list lives in the one shared temporary folder, and each test
 * uses its own file name there.
 */
#include "recentlyused.h"
#include "testmain.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The desktop's list of files used lately: Lenmoss's recordings added as the
// other applications' readers expect them, theirs kept, and a file that is
// not such a list never written over.
class tst_RecentlyUsed : public QObject
{
    Q_OBJECT
private slots:
    void aNewList();
    void othersKept();
    void notAListIsLeftAlone_data();
    void notAListIsLeftAlone();

private:
    // The bookmarks of the list at `path`, by their href.
    static QMap<QString, QDomElement> bookmarks(const QString& path, QDomDocument* document);
    // Returns the application element under `bookmark` whose name attribute equals `name`, or a
    // null element when none matches.
    static QDomElement application(const QDomElement& bookmark, const QString& name);

    // Removed with the test object, so lists never outlive the run; notAListIsLeftAlone reuses one
    // file name across its rows and truncates it each time.
    QTemporaryDir dir;
};

namespace {

// As GTK 3 writes it: two files, one opened by two applications, a group,
// a private hint and an icon.
const char gtkList[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/learner/Documents/letter.odt" added="2026-11-02T09:14:03.120331Z" modified="2026-11-02T09:14:03.120348Z" visited="2026-11-02T09:14:03.120335Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:groups>
          <bookmark:group>LibreOffice</bookmark:group>
        </bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="LibreOffice 7.4" exec="&apos;soffice %u&apos;" modified="2026-11-02T09:14:03.120339Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/learner/Music/lesson%203.mp3" added="2026-11-05T18:00:00.000000Z" modified="2026-11-05T18:00:00.000000Z" visited="2026-11-05T18:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="audio/mpeg"/>
        <bookmark:icon type="theme" name="audio-x-generic"/>
        <bookmark:private/>
        <bookmark:applications>
          <bookmark:application name="Rhythmbox" exec="&apos;rhythmbox %u&apos;" modified="2026-11-05T18:00:00.000000Z" count="4"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

} // namespace

QMap<QString, QDomElement> tst_RecentlyUsed::bookmarks(const QString& path, QDomDocument* document)
{
    QMap<QString, QDomElement> found;
    QFile file(path);
    // A missing file or XML that is not well-formed gives an empty map. Namespace processing is on
    // so the NS lookups below match by URI, whatever prefix the writer chose.
    if (!file.open(QIODevice::ReadOnly) || !document->setContent(&file, true))
        return found;
    const QDomElement root = document->documentElement();
    // Only direct children of the root count. A repeated href keeps the later element, so the
    // map's size counts distinct hrefs.
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("bookmark")))
        found.insert(b.attribute(QStringLiteral("href")), b);
    return found;
}

QDomElement tst_RecentlyUsed::application(const QDomElement& bookmark, const QString& name)
{
    // Read with the namespaces, as GLib's reader does.
    const QString ns = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
    // Searches all descendants and matches the local name within the namespace, so the prefix in
    // the file does not matter.
    const QDomNodeList apps = bookmark.elementsByTagNameNS(ns, QStringLiteral("application"));
    for (int i = 0; i < apps.size(); ++i) {
        if (apps.at(i).toElement().attribute(QStringLiteral("name")) == name)
            return apps.at(i).toElement();
    }
    return {};
}

void tst_RecentlyUsed::aNewList()
{
    // The folders "new/share" do not exist yet, so add() must create the parent directories
    // itself.
    const QString list = dir.filePath(QStringLiteral("new/share/recently-used.xbel"));
    // A space and a non-ASCII letter check percent-encoding: the space becomes %20 and é becomes
    // its UTF-8 bytes %C3%A9.
    const QString recording = dir.filePath(QStringLiteral("My Lesson é.mp4"));
    QString error;
    QVERIFY2(desktop::recentlyused::add(recording, QStringLiteral("video/mp4"), list, &error), qPrintable(error));
    QDomDocument document;
    const auto found = bookmarks(list, &document);
    QCOMPARE(found.size(), 1);
    const QString href = found.firstKey();
    // Only the prefix and suffix are checked because the temporary folder's path differs on each
    // run.
    QVERIFY2(href.startsWith(QLatin1String("file:///")) && href.endsWith(QLatin1String("My%20Lesson%20%C3%A9.mp4")),
             qPrintable(href));
    const QDomElement bookmark = found.first();
    // A freshly created entry carries the same time stamp for added and modified.
    QCOMPARE(bookmark.attribute(QStringLiteral("added")), bookmark.attribute(QStringLiteral("modified")));
    const QDomNodeList types = bookmark.elementsByTagNameNS(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"), QStringLiteral("mime-type"));
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.at(0).toElement().attribute(QStringLiteral("type")), QStringLiteral("video/mp4"));
    const QDomElement ours = application(bookmark, QStringLiteral("Lenmoss"));
    QVERIFY(!ours.isNull());
    QCOMPARE(ours.attribute(QStringLiteral("count")), QStringLiteral("1"));
    // The quotes are part of the value the test expects, as in the entries of the GTK list above.
    QCOMPARE(ours.attribute(QStringLiteral("exec")), QStringLiteral("'lenmoss %u'"));
}

void tst_RecentlyUsed::othersKept()
{
    const QString list = dir.filePath(QStringLiteral("gtk.xbel"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gtkList);
    file.close();

    // A recording of its own, and one Rhythmbox played before.
    QVERIFY(desktop::recentlyused::add(QStringLiteral("/home/learner/Videos/lesson.mkv"),
                                       QStringLiteral("video/x-matroska"), list));
    // After encoding, this path equals the existing href "lesson%203.mp3", so it must join that
    // bookmark rather than add a second one.
    QVERIFY(desktop::recentlyused::add(QStringLiteral("/home/learner/Music/lesson 3.mp3"), QStringLiteral("audio/mpeg"),
                                       list));
    QVERIFY(desktop::recentlyused::add(QStringLiteral("/home/learner/Videos/lesson.mkv"),
                                       QStringLiteral("video/x-matroska"), list));
    QDomDocument document;
    const auto found = bookmarks(list, &document);
    // QMap keys come back sorted, and exactly three keys means no bookmark was duplicated.
    QCOMPARE(found.keys(), (QStringList{QStringLiteral("file:///home/learner/Documents/letter.odt"),
                                        QStringLiteral("file:///home/learner/Music/lesson%203.mp3"),
                                        QStringLiteral("file:///home/learner/Videos/lesson.mkv")}));
    // The others' entries as they were.
    const QDomElement letter = found.value(QStringLiteral("file:///home/learner/Documents/letter.odt"));
    // The bookmark add() never touched keeps its original time stamps and counts.
    QCOMPARE(letter.attribute(QStringLiteral("modified")), QStringLiteral("2026-11-02T09:14:03.120348Z"));
    QCOMPARE(application(letter, QStringLiteral("LibreOffice 7.4")).attribute(QStringLiteral("count")), QStringLiteral("1"));
    QCOMPARE(letter.elementsByTagNameNS(QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks"),
                                        QStringLiteral("group"))
                 .at(0)
                 .toElement()
                 .text(),
             QStringLiteral("LibreOffice"));
    // The one both played: Rhythmbox's count kept, Lenmoss beside it, its
    // icon and privacy kept, visited now.
    const QDomElement lesson3 = found.value(QStringLiteral("file:///home/learner/Music/lesson%203.mp3"));
    QCOMPARE(application(lesson3, QStringLiteral("Rhythmbox")).attribute(QStringLiteral("count")), QStringLiteral("4"));
    QCOMPARE(application(lesson3, QStringLiteral("Lenmoss")).attribute(QStringLiteral("count")), QStringLiteral("1"));
    QCOMPARE(lesson3.attribute(QStringLiteral("added")), QStringLiteral("2026-11-05T18:00:00.000000Z"));
    // ISO 8601 stamps order correctly as strings, so any stamp at or after December 2026 compares
    // greater than "2026-12", while the file's original "2026-11-05…" compares smaller.
    QVERIFY(lesson3.attribute(QStringLiteral("visited")) > QStringLiteral("2026-12"));
    const QString bookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
    // The private flag and the icon from the original entry must survive the rewrite.
    QCOMPARE(lesson3.elementsByTagNameNS(bookmarkNs, QStringLiteral("private")).size(), 1);
    QCOMPARE(lesson3.elementsByTagNameNS(bookmarkNs, QStringLiteral("icon")).size(), 1);
    // Opened twice: one entry, counted twice.
    const QDomElement mkv = found.value(QStringLiteral("file:///home/learner/Videos/lesson.mkv"));
    QCOMPARE(application(mkv, QStringLiteral("Lenmoss")).attribute(QStringLiteral("count")), QStringLiteral("2"));
}

void tst_RecentlyUsed::notAListIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray("");
    // The first 600 bytes stop mid-document, so the XML is not well-formed.
    QTest::newRow("cut off in the middle") << QByteArray(gtkList).left(600);
    // This is well-formed XML, but its root is not xbel.
    QTest::newRow("a web page") << QByteArray("<html><body>not a list</body></html>");
    // The length is given explicitly because the bytes contain zeros, which would otherwise end
    // the array early.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // 17 << 20 is 17,825,792 spaces, so this is a well-formed xbel over 17 MiB that add() must
    // still refuse.
    QTest::newRow("huge") << QByteArray("<xbel version=\"1.0\">") + QByteArray(17 << 20, ' ') + QByteArray("</xbel>");
}

void tst_RecentlyUsed::notAListIsLeftAlone()
{
    QFETCH(QByteArray, content);
    const QString list = dir.filePath(QStringLiteral("other.xbel"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QString error;
    QVERIFY(!desktop::recentlyused::add(QStringLiteral("/tmp/lesson.mp4"), QStringLiteral("video/mp4"), list, &error));
    // Every failure has to explain itself through the error string.
    QVERIFY(!error.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A byte-for-byte comparison shows add() neither rewrote nor truncated the file it refused.
    QCOMPARE(file.readAll(), content);
    file.close();

    // A folder where the list should be: nothing made, nothing lost.
    const QString folder = dir.filePath(QStringLiteral("a folder.xbel"));
    // With a directory where the list should be, add() must fail and leave the directory as it is.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!desktop::recentlyused::add(QStringLiteral("/tmp/lesson.mp4"), QStringLiteral("video/mp4"), folder));
    QVERIFY(QFileInfo(folder).isDir());
}

LENMOSS_TEST_GUILESS_MAIN(tst_RecentlyUsed)
#include "tst_recentlyused.moc"
