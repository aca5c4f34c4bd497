/*
 * Exercises WordDatabase against a small encrypted fixture built once per run: rows are inserted
 * into a plain SQLite file, which makeWordDatabase then encrypts into good/dict/words.db inside a
 * temporary directory. A WordDatabase takes no path and opens dict/words.db under the current
 * directory, so init moves there before each test, and the tests that look elsewhere (the shipped
 * database, the bad files) change it again. Searches by caption or pronunciation fill captions(),
 * and lookupDetails reads only from that last result. With the second search argument false at
 * most 100 words came back here; with true, all 150.
 */
#include "pagecipher.h"
#include "testmain.h"
#include "wordfixture.h"
#include "worddatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <sqlite3.h>

class tst_WordDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void captionSearch_data();
    void captionSearch();
    void phoneticSearch();
    void limits();
    void details();
    void theShippedDatabase();
    void badDatabases_data();
    void badDatabases();

private:
    // Holds the fixture and every folder badDatabases makes, and lives until the test case ends.
    QTemporaryDir dir;
    // The unencrypted copy of the fixture, kept for the "plain, not encrypted" row.
    QString plain;
};

void tst_WordDatabase::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("good/dict")));
    plain = dir.filePath(QStringLiteral("plain.db"));
    // The two 'bank' rows test duplicate captions and the quoted caption tests binding. The
    // recursive WITH adds 150 'zzword' rows that share one pronunciation, which is more than the
    // 100 a search with false returns.
    QVERIFY(makeWordDatabase(plain, dir.filePath(QStringLiteral("good/dict/words.db")),
                             "INSERT INTO dict_word VALUES(1, 'example', 'i&#609;&#712;z&#593;&#720;mp&#601;l', 'a thing<br/>typical of its kind');"
                          "INSERT INTO dict_word VALUES(2, 'exam', 'i&#609;&#712;z&#230;m', 'a test');"
                          "INSERT INTO dict_word VALUES(3, 'thought', '&#952;&#712;&#596;&#720;t', 'an idea');"
                          "INSERT INTO dict_word VALUES(4, 'bank', 'b&#230;&#331;k', 'of a river');"
                          "INSERT INTO dict_word VALUES(5, 'bank', 'b&#230;&#331;k', 'for money');"
                          "INSERT INTO dict_word VALUES(6, 'café', 'k&#230;fei', 'a small restaurant');"
                          "INSERT INTO dict_word VALUES(7, 'say \"hi\"', 'sei', 'a greeting');"
                          "INSERT INTO dict_word VALUES(8, 'harbinger', 'h&#712;&#593;&#720;bind&#658;&#601;', 'a sign');"
                          "INSERT INTO dict_word VALUES(9, 'harbingers', 'h&#712;&#593;&#720;bind&#658;&#601;z', 'signs');"
                          "INSERT INTO dict_word VALUES(10, 'harbour', 'h&#712;&#593;&#720;b&#601;', 'a port');"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<150) "
                          "INSERT INTO dict_word(w_caption, w_phonetic, w_explain) SELECT 'zzword' || i, 'z&#601;z', '' FROM n;"));
}

void tst_WordDatabase::init()
{
    // Runs before every slot and undoes the directory changes made by theShippedDatabase and
    // badDatabases.
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("good"))));
}

void tst_WordDatabase::captionSearch_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QStringList>("found");
    // The word itself first, then words that start with it, then the rest,
    // each group in alphabetical order.
    QTest::newRow("exm") << QByteArray("exm") << QStringList{QStringLiteral("exam"), QStringLiteral("example")};
    QTest::newRow("exam: the word first") << QByteArray("exam") << QStringList{QStringLiteral("exam"), QStringLiteral("example")};
    // Upper-case input still finds the lower-case caption; harbinger has no o or u after "harb",
    // so it does not match this spread-out pattern.
    QTest::newRow("harbour: the word first") << QByteArray("Harbour") << QStringList{QStringLiteral("harbour")};
    QTest::newRow("harb: words that start with it")
        << QByteArray("harb") << QStringList{QStringLiteral("harbinger"), QStringLiteral("harbingers"), QStringLiteral("harbour")};
    QTest::newRow("case does not matter") << QByteArray("THOUGHT") << QStringList{QStringLiteral("thought")};
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QStringList{QStringLiteral("café")};
    // Bound, not pasted into SQL: a quote is just a character.
    QTest::newRow("a quote") << QByteArray("\"hi\"") << QStringList{QStringLiteral("say \"hi\"")};
    QTest::newRow("SQL in the text") << QByteArray("x\"; DROP TABLE dict_word; --") << QStringList{};
    // captionPattern turns an empty caption into a lone '%', yet an empty search returns no words
    // rather than every row.
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void tst_WordDatabase::captionSearch()
{
    QFETCH(QByteArray, typed);
    QFETCH(QStringList, found);
    WordDatabase words;
    QVERIFY(words.opened());
    words.searchByCaption(typed, false);
    QCOMPARE(words.captions(), found);
    words.searchByCaption(QByteArray("thought"), false);
    QCOMPARE(words.captions(), QStringList{QStringLiteral("thought")}); // the table is still there
}

void tst_WordDatabase::phoneticSearch()
{
    WordDatabase words;
    // The keyboard colon is read as the length mark, so this finds the stored IPA spelling.
    words.searchByPhonetic(QStringLiteral("igzɑ:mpl"), false);
    QCOMPARE(words.captions(), QStringList{QStringLiteral("example")});
    // The same pronunciation first, stress aside, though others sort before it.
    words.searchByPhonetic(QStringLiteral("hɑːbə"), false);
    // harbinger and harbingers match because the typed units occur in order inside their longer
    // pronunciations, and they keep alphabetical order behind the exact one.
    QCOMPARE(words.captions(), (QStringList{QStringLiteral("harbour"), QStringLiteral("harbinger"), QStringLiteral("harbingers")}));
    words.searchByPhonetic(QStringLiteral("θɔːt"), false);
    QCOMPARE(words.captions(), QStringList{QStringLiteral("thought")});
    words.searchByPhonetic(QStringLiteral("cat"), false); // not units: no query
    QVERIFY(words.captions().isEmpty());
    // 5000 copies of m pass validation yet still bring back no words, even with true.
    words.searchByPhonetic(QString(5000, QLatin1Char('m')), true); // absurdly long input
    QVERIFY(words.captions().isEmpty());
}

void tst_WordDatabase::limits()
{
    WordDatabase words;
    words.searchByCaption(QByteArray("zzword"), false);
    // 150 rows match: false stops at 100 and true returns them all, and the phonetic search below
    // also reaches all 150 because they share one pronunciation.
    QCOMPARE(words.captions().size(), 100);
    words.searchByCaption(QByteArray("zzword"), true);
    QCOMPARE(words.captions().size(), 150);
    words.searchByPhonetic(QStringLiteral("zəz"), true);
    QCOMPARE(words.captions().size(), 150);
}

void tst_WordDatabase::details()
{
    WordDatabase words;
    words.searchByCaption(QByteArray("exa"), false);
    // The details are the caption, the pronunciation decoded and put in brackets, and the
    // explanation with <br/> turned into a newline.
    QCOMPARE(words.lookupDetails(QByteArray("example")),
             (QStringList{QStringLiteral("example"), QStringLiteral("[iɡˈzɑːmpəl]"), QStringLiteral("a thing\ntypical of its kind")}));
    words.searchByCaption(QByteArray("bank"), false);
    // value(2) gives an empty string instead of failing if the list comes back short.
    QCOMPARE(words.lookupDetails(QByteArray("bank")).value(2), QStringLiteral("of a river")); // the first of two
    QVERIFY(words.lookupDetails(QByteArray("thought")).isEmpty()); // not in the last result
}

void tst_WordDatabase::theShippedDatabase()
{
    // Made by lenmoss_makewords at build time from wbritish, espeak-ng and WordNet.
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    WordDatabase words;
    QVERIFY(words.opened());
    words.searchByPhonetic(QStringLiteral("igzɑ:mpl"), true);
    QVERIFY2(words.captions().contains(QStringLiteral("example")), qPrintable(words.captions().join(u',')));
    const QStringList details = words.lookupDetails(QByteArray("example"));
    QCOMPARE(details.value(0), QStringLiteral("example"));
    // The shipped pronunciation places the stress mark after z, where the fixture puts it before.
    QCOMPARE(details.value(1), QStringLiteral("[iɡzˈɑːmpəl]"));
    QVERIFY2(details.value(2).startsWith(QStringLiteral("n. ")), qPrintable(details.value(2)));
    words.searchByPhonetic(QStringLiteral("θɔːt"), false);
    QVERIFY(words.captions().contains(QStringLiteral("thought")));
    words.searchByCaption(QByteArray("dictat"), false);
    QVERIFY(words.captions().contains(QStringLiteral("dictation")));
}

void tst_WordDatabase::badDatabases_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    // The content column uses markers: null means no file, and T, P and F are replaced in
    // badDatabases by a truncated copy, the plain fixture and a named pipe.
    QTest::newRow("no database") << "none" << QByteArray();
    QTest::newRow("empty file") << "empty" << QByteArray("");
    QTest::newRow("garbage") << "garbage" << QByteArray(8192, '\x33');
    QTest::newRow("truncated") << "truncated" << QByteArray("T"); // replaced below
    QTest::newRow("plain, not encrypted") << "plain" << QByteArray("P");
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe") << "pipe" << QByteArray("F"); // made below; opening it would block
#endif
}

void tst_WordDatabase::badDatabases()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, content);
    QDir home(dir.path());
    QVERIFY(home.mkpath(folder + QStringLiteral("/dict")));
    const QString path = dir.filePath(folder + QStringLiteral("/dict/words.db"));
    QFile good(dir.filePath(QStringLiteral("good/dict/words.db")));
    QVERIFY(good.open(QIODevice::ReadOnly));
    // T becomes the first 3000 bytes of the encrypted fixture, and P the whole unencrypted
    // fixture, or nothing if that can't be read.
    if (content == "T")
        content = good.readAll().left(3000);
    else if (content == "P")
        content = [&] { QFile f(plain); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    // Taken before content is cleared below, which would otherwise hide that this row is the pipe.
    const bool pipe = content == "F";
#ifdef Q_OS_UNIX
    if (pipe) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // A null content makes the checks below expect what a missing file gives: no open, the
        // debug message, and at the path nothing but the pipe.
        content = QByteArray(); // no database to open
    }
#endif
    // The missing-file row and the pipe row write nothing.
    if (!content.isNull() && !pipe) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The dict/words.db in this folder is what the WordDatabase below opens.
    QVERIFY(QDir::setCurrent(dir.filePath(folder)));
    {
        // Only a missing file fails to open; the others open and then
        // answer nothing, like a wrong pass phrase.
        if (content.isNull())
            QTest::ignoreMessage(QtDebugMsg, "initDB(): Error");
        // Built inside the block so it is destroyed, closing whatever it opened, before the file
        // is checked below.
        WordDatabase words;
        QCOMPARE(words.opened(), !content.isNull());
        words.searchByCaption(QByteArray("exm"), true);
        QVERIFY(words.captions().isEmpty());
        words.searchByPhonetic(QStringLiteral("igzɑ:mpl"), true);
        QVERIFY(words.captions().isEmpty());
        QVERIFY(words.lookupDetails(QByteArray("example")).isEmpty());
    }
    // Nothing was created or written.
    if (pipe)
        QVERIFY(!QFileInfo(path).isFile());
    else if (content.isNull())
        QVERIFY(!QFile::exists(path));
    else {
        // A byte-for-byte match shows that opening and searching left the file untouched.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

LENMOSS_TEST_GUILESS_MAIN(tst_WordDatabase)
#include "tst_worddatabase.moc"
