#include "launchedprogram.h"
#include "testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Lenmoss installed as a desktop program: `cmake --install` into a prefix
// of the test's, the program started from elsewhere finding its data
// there, the desktop files valid; and the Debian package built, installed
// into a root of its own, listed and removed.
class tst_Install : public QObject
{
    Q_OBJECT
private slots:
    void installedTreeWorks();
    void debianPackage();

private:
    // Runs a command; its exit code, `output` its standard output and error.
    static int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                   int timeoutMs = 300000);
    static QStringList filesUnder(const QString& folder);
};

int tst_Install::run(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitCode();
}

QStringList tst_Install::filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

void tst_Install::installedTreeWorks()
{
    QTemporaryDir prefix;
    QByteArray output;
    QCOMPARE(run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(LENMOSS_BUILD_DIR),
                                           QStringLiteral("--prefix"), prefix.path()},
                 &output),
             0);
    const QDir tree(prefix.path());
    for (const char* file :
         {"bin/lenmoss", "share/lenmoss/dict/words.db", "share/lenmoss/dict/writings.txt",
          "share/lenmoss/dict/spellings.txt", "share/lenmoss/dict/wordclasses.txt",
          "share/lenmoss/translations/app_zh_CN.qm", "share/lenmoss/skin/skin.dat",
          "share/lenmoss/skin/default/images/play.png", "share/lenmoss/help_lenmoss.html",
          "share/lenmoss/help_lenmoss_zh_CN.html",
          "share/applications/org.lenmoss.Lenmoss.desktop", "share/metainfo/org.lenmoss.Lenmoss.metainfo.xml",
          "share/icons/hicolor/48x48/apps/org.lenmoss.Lenmoss.png",
          "share/icons/hicolor/256x256/apps/org.lenmoss.Lenmoss.png",
          "share/icons/hicolor/scalable/apps/org.lenmoss.Lenmoss.svg", "share/man/man1/lenmoss.1.gz",
          "share/doc/lenmoss/copyright", "share/doc/lenmoss/changelog.gz"})
        QVERIFY2(tree.exists(QLatin1String(file)), file);
    // Debian's dictionaries and font, not copies of them.
    QVERIFY(!tree.exists(QStringLiteral("share/lenmoss/spell")));
    QVERIFY(!tree.exists(QStringLiteral("share/lenmoss/font")));
    // Nothing of the build's own: no libraries, no build files, no user files.
    const QStringList installed = filesUnder(prefix.path());
    for (const QString& file : installed)
        QVERIFY2(!file.endsWith(QLatin1String(".a")) && !file.contains(QLatin1String("CMakeFiles"))
                     && !file.contains(QLatin1String("userDict")) && !file.contains(QLatin1String("sqlite")),
                 qPrintable(file));

    // What desktops and software centres read is valid.
    const QString desktop = tree.filePath(QStringLiteral("share/applications/org.lenmoss.Lenmoss.desktop"));
    QCOMPARE(run(QStringLiteral("desktop-file-validate"), {desktop}, &output), 0);
    QVERIFY2(output.trimmed().isEmpty(), output.constData());
    QCOMPARE(run(QStringLiteral("appstreamcli"),
                 {QStringLiteral("validate"), QStringLiteral("--no-net"),
                  tree.filePath(QStringLiteral("share/metainfo/org.lenmoss.Lenmoss.metainfo.xml"))},
                 &output),
             0);
    QCOMPARE(run(QStringLiteral("man"), {QStringLiteral("-l"), tree.filePath(QStringLiteral("share/man/man1/lenmoss.1.gz"))},
                 &output),
             0);
    QVERIFY2(output.contains("a media player for dictation practice"), output.constData());

    // Started from a folder of its own, far from the tree: it finds its
    // translation and data there, and writes nothing into it.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    QTemporaryDir home;
    LaunchedProgram program(tree.filePath(QStringLiteral("bin/lenmoss")), home.path());
    QProcess* started = program.start(QStringLiteral("zh_CN.UTF-8"));
    QTRY_COMPARE_WITH_TIMEOUT(LaunchedProgram::windows(QStringLiteral("Lenmoss")),
                              QStringList{QStringLiteral("Lenmoss复读机软件")}, 20000);
    const QByteArray log = started->readAllStandardError();
    QVERIFY2(log.contains("Working directory set to \"" + QFile::encodeName(tree.filePath(QStringLiteral("share/lenmoss")))),
             log.constData());
    QVERIFY2(log.contains("Translation loaded: ./translations/app_zh_CN.qm"), log.constData());
    QVERIFY2(!log.contains("no skin template"), log.constData());
    // The spelling from the system's dictionaries.
    QVERIFY2(!log.contains("No dictionary at"), log.constData());
    QVERIFY2(!log.contains("mensch.ttf"), log.constData());
    program.killAll();
    QCOMPARE(filesUnder(prefix.path()), installed);
}

void tst_Install::debianPackage()
{
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("dpkg-shlibdeps")));
    QTemporaryDir out;
    QByteArray output;
    QCOMPARE(run(QStringLiteral("cpack"), {QStringLiteral("--config"), QStringLiteral(LENMOSS_BUILD_DIR "/CPackConfig.cmake"),
                                           QStringLiteral("-B"), out.path()},
                 &output),
             0);
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("lenmoss_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = QDir(out.path()).filePath(debs.first());
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")}, &output), 0);
    for (const char* library : {"libqt6widgets6", "libqt6dbus6", "libavcodec59", "librubberband2", "libhunspell-1.7-0",
                                "libpocketsphinx3", "libespeak-ng1", "hunspell-en-gb", "hunspell-en-us",
                                "fonts-dejavu-core"})
        QVERIFY2(output.contains(library), output.constData());

    // As Debian's checker reads it: no error, no warning, and hardened
    // (its hardening tags are only informational: asked for by name).
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("lintian")));
    QCOMPARE(run(QStringLiteral("lintian"), {QStringLiteral("--display-info"), QStringLiteral("--tag-display-limit"),
                                             QStringLiteral("0"), deb},
                 &output),
             0);
    QStringList complaints;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("E: ") || line.startsWith("W: ") || line.contains("hardening-no-"))
            complaints << QString::fromUtf8(line);
    }
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Recommends")}, &output), 0);
    QVERIFY2(output.contains("pocketsphinx-en-us"), output.constData());

    // Installed into a root of its own (as on a fresh system: nothing else
    // is there, so its dependencies are taken as given), listed, removed.
    QTemporaryDir root;
    const QDir r(root.path());
    QVERIFY(r.mkpath(QStringLiteral("var/lib/dpkg/info")) && r.mkpath(QStringLiteral("var/lib/dpkg/updates"))
            && r.mkpath(QStringLiteral("var/lib/dpkg/triggers")));
    QFile status(r.filePath(QStringLiteral("var/lib/dpkg/status")));
    QVERIFY(status.open(QIODevice::WriteOnly));
    status.close();
    const QStringList dpkg{QStringLiteral("--root=") + root.path(), QStringLiteral("--force-depends"),
                           QStringLiteral("--force-not-root"), QStringLiteral("--log=/dev/null")};
    QCOMPARE(run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("-i"), deb}, &output), 0);
    QCOMPARE(run(QStringLiteral("dpkg"), {QStringLiteral("--root=") + root.path(), QStringLiteral("-L"),
                                          QStringLiteral("lenmoss")},
                 &output),
             0);
    for (const char* file : {"/usr/bin/lenmoss\n", "/usr/share/lenmoss/dict/words.db\n",
                             "/usr/share/applications/org.lenmoss.Lenmoss.desktop\n",
                             "/usr/share/icons/hicolor/scalable/apps/org.lenmoss.Lenmoss.svg\n"})
        QVERIFY2(output.contains(file), output.constData());
    QVERIFY(QFileInfo(r.filePath(QStringLiteral("usr/bin/lenmoss"))).isExecutable());
    QCOMPARE(run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("-r"), QStringLiteral("lenmoss")}, &output), 0);
    QStringList left = filesUnder(root.path());
    left.removeIf([](const QString& file) { return file.startsWith(QLatin1String("var/lib/dpkg/")); });
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));

    // And apt, on this Debian, finds everything it depends on, whether or
    // not this version is installed here already (then it would only say
    // so: asked to install it again, it resolves it all the same).
    if (QStandardPaths::findExecutable(QStringLiteral("apt-get")).isEmpty())
        return;
    QCOMPARE(run(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("--simulate"),
                                             QStringLiteral("--reinstall"), QStringLiteral("--no-install-recommends"),
                                             deb},
                 &output),
             0);
    QVERIFY2(output.contains("Inst lenmoss"), output.constData());
}

LENMOSS_TEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
