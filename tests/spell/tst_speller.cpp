/*
 * Exercises Speller directly, without a window. It covers loading a dictionary pair from its path
 * without extension, reading its encoding, checking and suggesting, and keeping a user word list
 * that is read at construction and appended to by addToUserDictionary. init gives each test a new
 * temporary folder, and dictionary() writes into it a small four-word pair whose affix content
 * each test chooses. The last test covers dictionarychoice moving an older word list into the
 * user's data folder.
 */
#include "speller.h"
#include "dictionarychoice.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class tst_Speller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void encodingLine_data();
    void encodingLine();
    void checksAndSuggests();
    void userDictionaryLines_data();
    void userDictionaryLines();
    void appendsOnALineOfItsOwn();
    void userDictionaryThatIsAPipe();
    void userDictionaryOddContent();
    void appendsWithoutDuplicateCheck();
    void unwritableUserDictionary();
    void noUserDictionary();
    void missingDictionaryChecksNothing();
    void oldWordListTakenOver();

private:
    // A small dictionary pair: `affix` as the affix file, a few words.
    QString dictionary(const QByteArray& affix);
    // Writes content to a file in the temporary folder and returns its path, or an empty string
    // when the file cannot be opened.
    QString write(const QString& name, const QByteArray& content);

    std::unique_ptr<QTemporaryDir> dir;
};

void tst_Speller::init()
{
    // A new folder per test, so user lists and pipes from one test never meet the next.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

QString tst_Speller::write(const QString& name, const QByteArray& content)
{
    QFile file(dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return file.fileName();
}

QString tst_Speller::dictionary(const QByteArray& affix)
{
    write(QStringLiteral("small.aff"), affix);
    // The .dic file begins with its word count, 4, as Hunspell's format requires.
    write(QStringLiteral("small.dic"), "4\nhello\nworld\nlisten\nrepeat\n");
    // Returns the base path without extension, the same form as the shipped en_US path.
    return dir->filePath(QStringLiteral("small"));
}

void tst_Speller::encodingLine_data()
{
    QTest::addColumn<QByteArray>("affix");
    QTest::addColumn<QString>("encoding");
    // The value after SET is returned as written, case included, and a trailing # comment is
    // dropped. The search stops at the first empty line, so a SET after one is missed and
    // ISO8859-1 is reported, just as when no SET line exists.
    QTest::newRow("first line") << QByteArray("SET UTF-8\nTRY abc\n") << "UTF-8";
    QTest::newRow("lower case") << QByteArray("set utf-8\n") << "utf-8";
    QTest::newRow("indented, after other lines") << QByteArray("# comment\nTRY esia\n   SET ISO8859-15\n") << "ISO8859-15";
    QTest::newRow("comment after the name") << QByteArray("SET UTF-8 # the encoding\n") << "UTF-8";
    QTest::newRow("after an empty line") << QByteArray("TRY abc\n\nSET UTF-8\n") << "ISO8859-1";
    QTest::newRow("none") << QByteArray("TRY abc\n") << "ISO8859-1";
    QTest::newRow("empty file") << QByteArray() << "ISO8859-1";
}

void tst_Speller::encodingLine()
{
    QFETCH(QByteArray, affix);
    QFETCH(QString, encoding);
    // An empty user-list path leaves the user list unset.
    Speller speller(dictionary(affix), QString());
    QCOMPARE(speller.encoding(), encoding);
}

void tst_Speller::checksAndSuggests()
{
    // Debian's English dictionary, as the program ships it.
    Speller speller(QStringLiteral(LENMOSS_PROGRAM_DIR "/spell/dict/en_US"), QString());
    QVERIFY(speller.hasDictionary());
    QCOMPARE(speller.encoding(), QStringLiteral("UTF-8"));
    QVERIFY(speller.spell(QStringLiteral("dictation")));
    QVERIFY(speller.spell(QStringLiteral("don't")));
    QVERIFY(!speller.spell(QStringLiteral("dictashun")));
    QVERIFY(speller.suggest(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
    // A word with nothing close to it gets an empty list.
    QVERIFY(speller.suggest(QStringLiteral("qqqqqqqqqqqqqq")).isEmpty());

    // A name no codec knows: UTF-8, said on the debug channel.
    QTest::ignoreMessage(QtDebugMsg, "Encoding set to KOI-X9");
    // Both debug lines must be expected before the constructor that prints them.
    QTest::ignoreMessage(QtDebugMsg, "No codec for the dictionary encoding KOI-X9 - using UTF-8");
    Speller odd(dictionary("SET KOI-X9\n"), QString());
    QVERIFY(odd.spell(QStringLiteral("hello")));
    // Under the UTF-8 fallback, the ASCII word in the list still spells, while héllo, which is not
    // in it, does not.
    QVERIFY(!odd.spell(QStringLiteral("héllo")));
}

void tst_Speller::userDictionaryLines_data()
{
    // Lists edited by hand: every non-empty line is a word, trimmed.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("blank lines between") << QByteArray("zorblat\n\n\nquuxly\n\nfrobnitz\n");
    QTest::newRow("spaces around") << QByteArray("  zorblat\nquuxly  \n\tfrobnitz\n");
    QTest::newRow("old Mac line ends") << QByteArray("zorblat\rquuxly\rfrobnitz\r");
    QTest::newRow("Windows line ends") << QByteArray("zorblat\r\nquuxly\r\n\r\nfrobnitz");
}

void tst_Speller::userDictionaryLines()
{
    QFETCH(QByteArray, content);
    const QString user = write(QStringLiteral("user.txt"), content);
    // Each row must yield all three words, whatever line ends or padding surround them.
    Speller speller(dictionary("SET UTF-8\n"), user);
    for (const char* word : {"zorblat", "quuxly", "frobnitz"})
        QVERIFY2(speller.spell(QString::fromLatin1(word)), word);
}

void tst_Speller::appendsOnALineOfItsOwn()
{
    // The last word has no line end: the next one must not join it.
    const QString user = write(QStringLiteral("user.txt"), "alpha");
    {
        // The speller lives in its own scope so it is destroyed before the file is read back.
        Speller speller(dictionary("SET UTF-8\n"), user);
        QVERIFY(speller.addToUserDictionary(QStringLiteral("beta")));
    }
    QFile file(user);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("alpha\nbeta\n"));
    // A second speller reading the appended list sees both words on separate lines.
    Speller next(dictionary("SET UTF-8\n"), user);
    QVERIFY(next.spell(QStringLiteral("alpha")));
    QVERIFY(next.spell(QStringLiteral("beta")));
}

void tst_Speller::userDictionaryThatIsAPipe()
{
#ifdef Q_OS_UNIX
    // A pipe named like the list would block reading for ever.
    const QString user = dir->filePath(QStringLiteral("user.txt"));
    // A named pipe, readable and writable by the owner only; opening it for reading waits for a
    // writer.
    QVERIFY(::mkfifo(QFile::encodeName(user).constData(), 0600) == 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened$")));
    // The constructor warns that the list could not be opened instead of blocking, and adding then
    // fails with a second warning, yet the word is still accepted for this run.
    Speller speller(dictionary("SET UTF-8\n"), user);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened for appending")));
    QVERIFY(!speller.addToUserDictionary(QStringLiteral("zorblat")));
    QVERIFY(speller.spell(QStringLiteral("zorblat")));
#else
    QSKIP("named pipes are a Unix thing");
#endif
}

void tst_Speller::userDictionaryOddContent()
{
    // Invalid UTF-8, a very long line, many words, Windows line ends.
    QByteArray content("caf\xc3\xa9\r\nbad\xff\xfeword\n");
    // A 100000-byte line and then 50000 more words: finding word49999 shows that loading stops
    // neither at the bad bytes nor at the long line.
    content += QByteArray(100000, 'x') + '\n';
    for (int i = 0; i < 50000; ++i)
        content += "word" + QByteArray::number(i) + '\n';
    const QString user = write(QStringLiteral("user.txt"), content);
    Speller speller(dictionary("SET UTF-8\n"), user);
    QVERIFY(speller.spell(QStringLiteral("word49999")));
    // The main dictionary still works beside the large user list.
    QVERIFY(speller.spell(QStringLiteral("listen")));
}

void tst_Speller::appendsWithoutDuplicateCheck()
{
    const QString user = write(QStringLiteral("user.txt"), "zorblat\n");
    {
        Speller speller(dictionary("SET UTF-8\n"), user);
        // Re-adding a word already in the list writes it again, so the file ends up holding
        // zorblat twice.
        QVERIFY(speller.addToUserDictionary(QStringLiteral("zorblat")));
        QVERIFY(speller.addToUserDictionary(QStringLiteral("größe")));
        QVERIFY(speller.spell(QStringLiteral("größe")));
    }
    QFile file(user);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // größe is written as its UTF-8 bytes.
    QCOMPARE(file.readAll(), QByteArray("zorblat\nzorblat\ngr\xc3\xb6\xc3\x9f" "e\n"));
    // A new speller knows the words appended by another.
    Speller next(dictionary("SET UTF-8\n"), user);
    QVERIFY(next.spell(QStringLiteral("größe")));
}

void tst_Speller::unwritableUserDictionary()
{
    // A folder where the file should be: it can be neither read nor appended to.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("user.txt")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened$")));
    Speller speller(dictionary("SET UTF-8\n"), dir->filePath(QStringLiteral("user.txt")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened for appending")));
    QVERIFY(!speller.addToUserDictionary(QStringLiteral("zorblat")));
    QVERIFY(speller.spell(QStringLiteral("zorblat"))); // accepted for the run all the same
}

void tst_Speller::noUserDictionary()
{
    // Logged once by the constructor and once more by the failed add.
    QTest::ignoreMessage(QtDebugMsg, "User dictionary not set.");
    Speller speller(dictionary("SET UTF-8\n"), QString());
    QTest::ignoreMessage(QtDebugMsg, "User dictionary not set.");
    QVERIFY(!speller.addToUserDictionary(QStringLiteral("zorblat")));
    QVERIFY(speller.spell(QStringLiteral("zorblat")));
}

void tst_Speller::missingDictionaryChecksNothing()
{
    Speller speller(dir->filePath(QStringLiteral("nowhere/en_US")), QString());
    QVERIFY(!speller.hasDictionary());
    // Without a dictionary every word counts as correct and nothing is suggested; addWord is still
    // callable.
    QVERIFY(speller.spell(QStringLiteral("dictashun")));
    QVERIFY(speller.suggest(QStringLiteral("dictashun")).isEmpty());
    speller.addWord(QStringLiteral("x"));
}

void tst_Speller::oldWordListTakenOver()
{
    // An earlier build kept the learner's words in the program's folder:
    // they move to the user's data folder once, the old file left alone;
    // a new word goes to the new list, even into a folder not made yet.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("spell/users")));
    QFile old(program.filePath(QStringLiteral("spell/users/userDict.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("frobnitz\nzorblat\n");
    old.close();
    // The old list is looked for under the current folder, which is set to program here; the
    // previous current folder is restored at the end.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(program.path()));
    const QString now = dictionarychoice::userWordList();
    // In test mode the new list lies outside the program folder.
    QVERIFY(!now.startsWith(program.path()));
    // Removing the new list's folder makes the takeover write into a folder that does not exist
    // yet.
    QDir(QFileInfo(now).absolutePath()).removeRecursively();
    QVERIFY(dictionarychoice::takeOverOldWordList());
    QFile taken(now);
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("frobnitz\nzorblat\n"));
    taken.close();
    QVERIFY(!dictionarychoice::takeOverOldWordList()); // once: the learner's list is theirs now
    QVERIFY(old.exists());
    // Removed again, so the append below must create the folder itself.
    QDir(QFileInfo(now).absolutePath()).removeRecursively();
    Speller speller(dictionary("SET UTF-8\n"), now);
    QVERIFY(speller.addToUserDictionary(QStringLiteral("quixotry")));
    // Appending created both the folder and the file.
    QVERIFY(QFileInfo(now).isFile());
    QVERIFY(QDir::setCurrent(before));
}

LENMOSS_TEST_GUILESS_MAIN(tst_Speller)
#include "tst_speller.moc"
