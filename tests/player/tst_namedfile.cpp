/*
 * Checks that namedfile::toPath turns a name given to the player into a path or address, resolving
 * relative names against a given folder. Each row also checks whether isNetworkAddress counts the
 * result as remote.
 */
#include "namedfile.h"
#include "testmain.h"

#include <QDir>
#include <QTest>

class tst_NamedFile : public QObject
{
    Q_OBJECT
private slots:
    void pathOrAddress_data();
    void pathOrAddress();
};

void tst_NamedFile::pathOrAddress_data()
{
    // What a command line, a drop, a second start or an MPRIS client names,
    // typed in /home/learner.
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("network");
    QTest::newRow("a name") << "lesson.mp3" << "/home/learner/lesson.mp3" << false;
    QTest::newRow("a path") << "/srv/lessons/one.mp4" << "/srv/lessons/one.mp4" << false;
    QTest::newRow("a file: address") << "file:///srv/lessons/one.mp4" << "/srv/lessons/one.mp4" << false;
    QTest::newRow("spaces and accents, encoded") << "file:///srv/le%C3%A7on%20un.mp3" << QString::fromUtf8("/srv/leçon un.mp3")
                                                 << false;
    QTest::newRow("on localhost") << "file://localhost/srv/one.mp3" << "/srv/one.mp3" << false;
    // A file: address on a host other than localhost is kept as an address and counts as network.
    QTest::newRow("another machine's file") << "file://server/srv/one.mp3" << "file://server/srv/one.mp3" << true;
    QTest::newRow("http") << "http://127.0.0.1:8080/one.mp3" << "http://127.0.0.1:8080/one.mp3" << true;
    QTest::newRow("https") << "https://example.org/one.mp3" << "https://example.org/one.mp3" << true;
    // A colon without "//" after it is part of a name.
    QTest::newRow("a colon in a name") << "notes: week 1.txt" << "/home/learner/notes: week 1.txt" << false;
    QTest::newRow("a name like a scheme") << "a1:b.mp3" << "/home/learner/a1:b.mp3" << false;
    // The "file:" scheme is read even with a single slash, unlike other colons without "//".
    QTest::newRow("file: with one slash") << "file:/srv/one.mp3" << "/srv/one.mp3" << false;
}

void tst_NamedFile::pathOrAddress()
{
    QFETCH(QString, named);
    QFETCH(QString, path);
    QFETCH(bool, network);
    // Relative names resolve against the QDir given here, not the process's current folder, so the
    // rows hold wherever the test runs.
    const QString found = namedfile::toPath(named, QDir(QStringLiteral("/home/learner")));
    QCOMPARE(found, path);
    // isNetworkAddress is asked about toPath's result, not the raw name.
    QCOMPARE(namedfile::isNetworkAddress(found), network);
}

LENMOSS_TEST_APPLESS_MAIN(tst_NamedFile)
#include "tst_namedfile.moc"
