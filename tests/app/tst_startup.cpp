#include "instancechannel.h"
#include "startup.h"
#include "launchedprogram.h"
#include "otheruser.h"
#include "systemtray.h"
#include "testmain.h"
#include "testmedia.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSettings>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QTranslator>

#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The user the tests run as, by name.
QString learnerName()
{
#ifdef Q_OS_UNIX
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return qEnvironmentVariable("USERNAME");
}

const QString executable = QStringLiteral(LENMOSS_EXECUTABLE);
const QString programDir = QStringLiteral(LENMOSS_PROGRAM_DIR);

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void needsApplicationFont_data();
    void needsApplicationFont();
    void recognisesTheProgramFolder();
    void loadsTranslation_data();
    void loadsTranslation();
    void singleInstance();
    void anotherUserStartsToo();
    void nothingGoesToAnotherUser_data();
    void nothingGoesToAnotherUser();
    void startsWhenTheLockCannotBeTaken();
    void dataBesideTheProgramNotTheFolderStartedIn();
    void windowBelongsToItsDesktopEntry();
    void theSoundMixerNamesTheProgram_data();
    void theSoundMixerNamesTheProgram();
    void quitsFromTheTrayMenu();
    void startsInEnglishForUnknownLocale();
    void refusesToRunWithoutOpenGL();
    void commandLineOptions_data();
    void commandLineOptions();
    void opensFromTheCommandLine_data();
    void opensFromTheCommandLine();
    void secondStartHandsOver();
    void startsAtOnceOpenEveryFile();
    void aThousandNamesOneNotUtf8();
    void aFloodOnTheSocketLeavesItAnswering();

private:
    QProcess* launch(const QString& locale, const QStringList& extraEnvironment = {},
                     const QStringList& arguments = {});
    // Titles of the visible windows whose title starts with "Lenmoss" or
    // with `prefix`.
    QStringList windows(const QString& prefix = QStringLiteral("Lenmoss")) const;

    // A recording, a document and a file that is neither, in `elsewhere`.
    void makeFiles();

    QTemporaryDir elsewhere; // a working directory without the program's data
    LaunchedProgram program{executable, elsewhere.path()};
    TestMedia media;
};

void tst_Startup::initTestCase()
{
    QVERIFY(elsewhere.isValid());
    QVERIFY2(QFile::exists(executable), qPrintable(executable));
}

void tst_Startup::cleanup()
{
    program.killAll();
}

void tst_Startup::needsApplicationFont_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<bool>("needed");
    QTest::newRow("none installed") << QStringList{} << true;
    QTest::newRow("installed") << QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Mensch")} << false;
    QTest::newRow("other case does not count") << QStringList{QStringLiteral("mensch")} << true;
    QTest::newRow("longer name does not count") << QStringList{QStringLiteral("Mensch Mono")} << true;
}

void tst_Startup::needsApplicationFont()
{
    QFETCH(QStringList, families);
    QFETCH(bool, needed);
    QCOMPARE(startup::needsApplicationFont(families), needed);
}

void tst_Startup::recognisesTheProgramFolder()
{
    QVERIFY(startup::isProgramFolder(programDir));
    QVERIFY(!startup::isProgramFolder(elsewhere.path()));
    QTemporaryDir partial;
    QVERIFY(QDir(partial.path()).mkdir(QStringLiteral("translations")));
    QVERIFY(!startup::isProgramFolder(partial.path()));
}

void tst_Startup::loadsTranslation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shown"); // null: nothing loaded
    const QString empty = QStringLiteral("it is empty.");
    QTest::newRow("zh_CN") << "zh_CN" << QByteArray("mediaerrors") << empty << QStringLiteral("文件是空的。");
    QTest::newRow("fall-back from a longer name") << "zh_CN_Hans" << QByteArray("mediaerrors") << empty
                                                  << QStringLiteral("文件是空的。");
    QTest::newRow("no such translation") << "xx_YY" << QByteArray("mediaerrors") << empty << QString();
    // English is what the program is written in: no translation of its own.
    QTest::newRow("English") << "en_GB" << QByteArray("PlayerWindow") << QStringLiteral("Lenmoss Dictation Player")
                             << QString();
    QTest::newRow("the player's name") << "zh_CN" << QByteArray("PlayerWindow")
                                       << QStringLiteral("Lenmoss Dictation Player")
                                       << QStringLiteral("Lenmoss复读机软件");
    QTest::newRow("the look-up dialog") << "zh_CN" << QByteArray("PhoneticDialog") << QStringLiteral("By sound")
                                        << QStringLiteral("听音查词");
}

void tst_Startup::loadsTranslation()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, context);
    QFETCH(QString, source);
    QFETCH(QString, shown);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(programDir));
    QTranslator translator;
    const bool result = startup::loadTranslation(translator, locale);
    QDir::setCurrent(previous);
    QCOMPARE(result, !shown.isNull());
    if (result)
        QCOMPARE(translator.translate(context.constData(), source.toUtf8().constData()), shown);
}

QProcess* tst_Startup::launch(const QString& locale, const QStringList& extraEnvironment,
                              const QStringList& arguments)
{
    return program.start(locale, extraEnvironment, arguments);
}

QStringList tst_Startup::windows(const QString& prefix) const
{
    return LaunchedProgram::windows(prefix);
}

void tst_Startup::singleInstance()
{
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    const QStringList one{QStringLiteral("Lenmoss复读机软件")};
    const QStringList none;
    const QStringList oneInEnglish{QStringLiteral("Lenmoss Dictation Player")};

    // Started from a folder without the program's data, it still finds its
    // translation beside the executable.
    QProcess* first = launch(QStringLiteral("zh_CN.UTF-8"));
    QVERIFY(first->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(windows(), one, 20000);
    QVERIFY(first->readAllStandardError().contains("Translation loaded: ./translations/app_zh_CN.qm"));

    QProcess* second = launch(QStringLiteral("zh_CN.UTF-8"));
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(windows(), one);

    // Ended by the session, the first instance quits in order and frees the lock.
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(20000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);

    // A crashed instance leaves its lock file behind; the next start takes it over.
    QProcess* crashing = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), oneInEnglish, 20000);
    crashing->kill();
    QVERIFY(crashing->waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), none, 10000);

    QProcess* next = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), oneInEnglish, 20000);
    QCOMPARE(next->state(), QProcess::Running);
}

void tst_Startup::anotherUserStartsToo()
{
    // While one user's Lenmoss runs, another's starts with a window of its
    // own: the lock and the socket are each user's (their runtime folder,
    // their home). Run as root, the second is a user made for the test;
    // otherwise another home and runtime folder of the same user stand in.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    const QString player = QStringLiteral("Lenmoss Dictation Player");
    QProcess* first = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{player}, 20000);
    QTemporaryDir otherHome;
    QTemporaryDir otherRuntime;
    QVERIFY(otherHome.isValid() && otherRuntime.isValid());
    QFile::setPermissions(otherRuntime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList environment{QStringLiteral("HOME=") + otherHome.path(),
                            QStringLiteral("XDG_RUNTIME_DIR=") + otherRuntime.path()};
    QProcess second;
    OtherUser user(QStringLiteral("lenmoss-second"));
    const bool madeUser = user.isValid();
    if (madeUser) {
        // Its own folders, and the display's key readable to it.
        user.own(otherHome.path());
        user.own(otherRuntime.path());
        const QString key = otherHome.filePath(QStringLiteral("Xauthority"));
        if (qEnvironmentVariableIsSet("XAUTHORITY") && QFile::copy(qEnvironmentVariable("XAUTHORITY"), key))
            QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        environment << QStringLiteral("XAUTHORITY=") + key << QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY")
                    << QStringLiteral("LC_ALL=C") << QStringLiteral("XDG_CONFIG_HOME=") + otherHome.filePath(QStringLiteral("config"))
                    << QStringLiteral("XDG_DATA_HOME=") + otherHome.filePath(QStringLiteral("data"));
        second.setWorkingDirectory(otherHome.path());
        user.start(second, executable, {}, environment);
    }
    if (!madeUser) {
        qInfo("%s: another home and runtime folder of this user stand in for a second user", qPrintable(user.why()));
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList all = QProcess::systemEnvironment();
        all << environment << QStringLiteral("LC_ALL=C");
        second.setEnvironment(all);
        second.setWorkingDirectory(otherHome.path());
        second.start(executable, {});
    }
    const auto stopSecond = qScopeGuard([&second] {
        second.kill();
        second.waitForFinished(5000);
    });
    QTRY_COMPARE_WITH_TIMEOUT(windows(), (QStringList{player, player}), 20000);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second.state(), QProcess::Running);
}

void tst_Startup::nothingGoesToAnotherUser_data()
{
    // Where a listener is put, as another user (or a program of the
    // learner's own) could put one where the learner's Lenmoss looks for
    // its running instance, with a lock file naming it:
    //   runtime: the learner's XDG_RUNTIME_DIR is a folder of their own
    //     ("own"), unset ("none": the program's folder in the cache is
    //     used), another user's folder ("other") or a link to it ("link");
    //   placed: the lock and socket in the shared temporary folder where
    //     the program once fell back to ("shared"), in a cache folder of
    //     another user's ("cache") or linked there ("cache link"), in the
    //     runtime folder given ("runtime"), put into the learner's own
    //     runtime folder ("moved") or linked from it ("linked");
    //   mode: how the listener answers (instancelistener.py);
    //   foreign: the listener runs as another user.
    // Whatever stands there, the learner's program starts and opens its
    // file, and nothing reaches another user's listener.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("placed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("singleAfter"); // a later start hands over to the learner's program
    QTest::newRow("the shared temporary folder") << QStringLiteral("none") << QStringLiteral("shared") << QStringLiteral("takes") << true << true;
    QTest::newRow("the cache folder another user's") << QStringLiteral("none") << QStringLiteral("cache") << QStringLiteral("takes") << true << false;
    QTest::newRow("the cache folder a link") << QStringLiteral("none") << QStringLiteral("cache link") << QStringLiteral("takes") << true << false;
    QTest::newRow("the runtime folder another user's") << QStringLiteral("other") << QStringLiteral("runtime") << QStringLiteral("takes") << true << true;
    QTest::newRow("the runtime folder a link") << QStringLiteral("link") << QStringLiteral("runtime") << QStringLiteral("takes") << true << true;
    QTest::newRow("another user's lock and socket in the runtime folder") << QStringLiteral("own") << QStringLiteral("moved") << QStringLiteral("takes") << true << true;
    QTest::newRow("links to another user's lock and socket") << QStringLiteral("own") << QStringLiteral("linked") << QStringLiteral("takes") << true << true;
    QTest::newRow("another user's listener that never reads") << QStringLiteral("own") << QStringLiteral("moved") << QStringLiteral("never") << true << true;
    QTest::newRow("another user's listener that answers garbage") << QStringLiteral("own") << QStringLiteral("moved") << QStringLiteral("garbage") << true << true;
    QTest::newRow("the learner's own listener that never reads") << QStringLiteral("own") << QStringLiteral("runtime") << QStringLiteral("never") << false << true;
    QTest::newRow("the learner's own listener that answers garbage") << QStringLiteral("own") << QStringLiteral("runtime") << QStringLiteral("garbage") << false << true;
}

void tst_Startup::nothingGoesToAnotherUser()
{
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    QFETCH(QString, runtime);
    QFETCH(QString, placed);
    QFETCH(QString, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, singleAfter);
    static OtherUser other(QStringLiteral("lenmoss-other"));
    if (foreign && !other.isValid()) {
        if (testenvironment::isStrict() && qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable(other.why()));
        QSKIP(qPrintable(other.why()));
    }
    makeFiles();
    // The names the learner's program computes for this home.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString lockName = QStringLiteral("lenmoss-%1.lock").arg(hash);
    const QString socketName = QStringLiteral("lenmoss-%1.socket").arg(hash);
    const QString cacheFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                    .filePath(QStringLiteral("lenmoss-instance"));
    const auto removeAll = [&] {
        for (const QString& planted : {cacheFolder}) {
            if (QFileInfo(planted).isSymLink() || !QFileInfo(planted).isDir())
                QFile::remove(planted);
            else
                QDir(planted).removeRecursively();
        }
    };
    removeAll();
    const auto removePlanted = qScopeGuard(removeAll);

    // The listener's own folder, where it binds; its log elsewhere.
    QTemporaryDir theirs(QDir::temp().filePath(QStringLiteral("theirs-XXXXXX")));
    QTemporaryDir logs(QDir::temp().filePath(QStringLiteral("logs-XXXXXX")));
    QTemporaryDir own(QDir::temp().filePath(QStringLiteral("own-XXXXXX")));
    // The learner's temporary folder (TMPDIR), open to all as /tmp is.
    QTemporaryDir shared(QDir::temp().filePath(QStringLiteral("shared-XXXXXX")));
    QVERIFY(theirs.isValid() && logs.isValid() && own.isValid() && shared.isValid());
#ifdef Q_OS_UNIX
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
#endif
    QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(theirs.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(logs.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString bindIn = placed == QLatin1String("runtime") && !foreign ? own.path() : theirs.path();
    if (foreign)
        QVERIFY(other.own(theirs.path()));
    const QString log = QDir(logs.path()).filePath(QStringLiteral("received"));
    QProcess listener;
    const QStringList listenerArguments{QStringLiteral(LENMOSS_INSTANCE_LISTENER),
                                        QDir(bindIn).filePath(socketName), QDir(bindIn).filePath(lockName), log, mode};
    if (foreign)
        other.start(listener, QStringLiteral("/usr/bin/python3"), listenerArguments);
    else
        listener.start(QStringLiteral("/usr/bin/python3"), listenerArguments);
    const auto stopListener = qScopeGuard([&listener] {
        listener.kill();
        listener.waitForFinished(5000);
    });
    QVERIFY2(listener.waitForReadyRead(10000) && listener.readAll().startsWith("ready"),
             qPrintable(QStringLiteral("the listener did not start: ") + QString::fromUtf8(listener.readAllStandardError())));
    if (foreign)
        QFile::setPermissions(theirs.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Arranged where the learner's program looks.
    QString runtimeFolder = own.path();
    const QString link = QDir(logs.path()).filePath(QStringLiteral("runtime-link"));
    const auto move = [&](const QString& name, const QString& to) {
        return QFile::rename(QDir(theirs.path()).filePath(name), QDir(to).filePath(name));
    };
    if (runtime == QLatin1String("none"))
        runtimeFolder.clear();
    else if (runtime == QLatin1String("other"))
        runtimeFolder = theirs.path();
    else if (runtime == QLatin1String("link")) {
        QVERIFY(QFile::link(theirs.path(), link));
        runtimeFolder = link;
    }
    if (placed == QLatin1String("shared")) {
        // Qt's own fallback for a missing runtime folder, taken first by
        // the other user, once sent the program to the shared folder.
        const QString qtFallback = QDir(shared.path()).filePath(QStringLiteral("runtime-") + learnerName());
        QVERIFY(QDir().mkdir(qtFallback) && other.own(qtFallback));
        QVERIFY(move(lockName, shared.path()) && move(socketName, shared.path()));
    } else if (placed == QLatin1String("cache")) {
        QVERIFY(QDir().mkpath(QFileInfo(cacheFolder).path()));
        QVERIFY(QFile::rename(theirs.path(), cacheFolder));
    } else if (placed == QLatin1String("cache link")) {
        QVERIFY(QDir().mkpath(QFileInfo(cacheFolder).path()));
        QVERIFY(QFile::link(theirs.path(), cacheFolder));
    } else if (placed == QLatin1String("moved")) {
        QVERIFY(move(lockName, own.path()) && move(socketName, own.path()));
    } else if (placed == QLatin1String("linked")) {
        QVERIFY(QFile::link(QDir(theirs.path()).filePath(lockName), QDir(own.path()).filePath(lockName)));
        QVERIFY(QFile::link(QDir(theirs.path()).filePath(socketName), QDir(own.path()).filePath(socketName)));
    }

    const QStringList environment{QStringLiteral("XDG_RUNTIME_DIR=") + runtimeFolder,
                                  QStringLiteral("TMPDIR=") + shared.path()};
    const QString player = QStringLiteral("Lenmoss Dictation Player");
    QElapsedTimer started;
    started.start();
    QProcess* learner = launch(QStringLiteral("C"), environment, {QStringLiteral("lesson.wav")});
    QTRY_VERIFY2_WITH_TIMEOUT(windows().contains(player + QStringLiteral(" — lesson.wav")),
                              qPrintable(QStringLiteral("the learner's program did not open its file: ")
                                         + QString::fromUtf8(learner->readAllStandardError().right(2000))),
                              20000);
    QCOMPARE(learner->state(), QProcess::Running);
    qInfo("the window showed the file after %lld ms", started.elapsed());
    if (foreign) {
        QFile received(log);
        QVERIFY(received.open(QIODevice::ReadOnly));
        QVERIFY2(received.size() == 0, received.readAll().left(300).constData());
    }
    // And the learner's program is the single instance from now on where
    // the learner has a folder of their own for it.
    QProcess* later = launch(QStringLiteral("C"), environment, {QStringLiteral("notes.txt")});
    if (singleAfter) {
        QVERIFY2(later->waitForFinished(20000), "a later start did not hand over");
        QCOMPARE(later->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("notes")), QStringList{QStringLiteral("notes.txt - Lenmoss")},
                                  20000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("notes")), QStringList{QStringLiteral("notes.txt - Lenmoss")},
                                  20000);
        QCOMPARE(later->state(), QProcess::Running); // on its own, as the learner's first
    }
    if (foreign) {
        QFile received(log);
        QVERIFY(received.open(QIODevice::ReadOnly));
        QCOMPARE(received.size(), 0);
    }
}

void tst_Startup::startsWhenTheLockCannotBeTaken()
{
    // A lock that cannot be made (here a folder stands where its file
    // goes) does not keep the learner from the program: it starts, and
    // says why in its log.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    const QString lockPath = startup::instancePath(QStringLiteral(".lock"));
    QFile::remove(lockPath); // left by an instance an earlier test killed
    QVERIFY2(QDir().mkpath(lockPath), qPrintable(lockPath));
    const auto removeDecoy = qScopeGuard([lockPath] { QDir(lockPath).removeRecursively(); });
    QProcess* started = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{QStringLiteral("Lenmoss Dictation Player")}, 20000);
    QCOMPARE(started->state(), QProcess::Running);
    QVERIFY(started->readAllStandardError().contains("cannot be taken; starting anyway"));
}

void tst_Startup::dataBesideTheProgramNotTheFolderStartedIn()
{
    // Started from a folder that happens to hold font/, skin/ and
    // translations/ (empty), it still takes its data from beside the
    // executable: its own translation loads.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    QTemporaryDir decoy;
    QVERIFY(QDir(decoy.path()).mkpath(QStringLiteral("font")) && QDir(decoy.path()).mkpath(QStringLiteral("translations"))
            && QDir(decoy.path()).mkpath(QStringLiteral("skin")));
    QVERIFY(startup::isProgramFolder(decoy.path()));
    LaunchedProgram fromDecoy(executable, decoy.path());
    QProcess* started = fromDecoy.start(QStringLiteral("zh_CN.UTF-8"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{QStringLiteral("Lenmoss复读机软件")}, 20000);
    const QByteArray log = started->readAllStandardError();
    QVERIFY2(log.contains("Translation loaded: ./translations/app_zh_CN.qm"), log.constData());
    QVERIFY2(log.contains(QFile::encodeName(programDir)), log.constData());
}

void tst_Startup::windowBelongsToItsDesktopEntry()
{
    // Docks and task switchers match a window to its menu entry by its
    // class (the entry's StartupWMClass) and show its icon.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("xprop")));
    QFile entry(QStringLiteral(LENMOSS_DESKTOP_FILE));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QString windowClass;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("StartupWMClass="))
            windowClass = QString::fromUtf8(line.mid(15)).trimmed();
    }
    QVERIFY2(!windowClass.isEmpty(), "the desktop entry names no StartupWMClass");
    launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{QStringLiteral("Lenmoss Dictation Player")}, 20000);
    const QString id = LaunchedProgram::windowId(QStringLiteral("^Lenmoss Dictation Player$"));
    QVERIFY(!id.isEmpty());
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-len"), QStringLiteral("16"),
                                          QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_ICON")});
    QVERIFY(xprop.waitForFinished(10000));
    const QString said = QString::fromUtf8(xprop.readAllStandardOutput());
    QVERIFY2(said.contains(QStringLiteral("WM_CLASS(STRING) = ")) && said.contains(QStringLiteral("\"%1\"").arg(windowClass)),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("_NET_WM_ICON(CARDINAL) = ")), qPrintable(said));
}

void tst_Startup::theSoundMixerNamesTheProgram_data()
{
    QTest::addColumn<QString>("output"); // LENMOSS_SOUND_OUTPUT
    QTest::newRow("Qt's sink") << QString();
    QTest::newRow("its own PulseAudio stream") << QStringLiteral("pulse");
}

void tst_Startup::theSoundMixerNamesTheProgram()
{
    // The sound mixer lists the playing program by its name and icon, not
    // as "QtPulseAudio:<pid>"; what the learner gave in PULSE_PROP stays.
    // Its own stream is named for the recording (Qt's sink names its own).
    QFETCH(QString, output);
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    LENMOSS_REQUIRE(testenvironment::missingSound());
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("pactl")));
    const QString made = media.make(QStringLiteral("long.wav"), TestMedia::sineAudio(30.0, 44100), {});
    QVERIFY2(!made.isEmpty(), qPrintable(media.lastError()));
    const auto listed = [] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput());
    };
    QStringList environment{QStringLiteral("PULSE_PROP=media.role=music")};
    if (!output.isEmpty())
        environment << QStringLiteral("LENMOSS_SOUND_OUTPUT=") + output;
    launch(QStringLiteral("C"), environment, {made});
    QTRY_VERIFY2_WITH_TIMEOUT(listed().contains(QStringLiteral("application.name = \"Lenmoss\"")), qPrintable(listed()),
                              20000);
    const QString said = listed();
    QVERIFY2(said.contains(QStringLiteral("application.icon_name = \"org.lenmoss.Lenmoss\"")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("media.role = \"music\"")), qPrintable(said));
    if (!output.isEmpty())
        QVERIFY2(said.contains(QStringLiteral("media.name = \"long.wav\"")), qPrintable(said));
}

void tst_Startup::quitsFromTheTrayMenu()
{
    SystemTray tray;
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("trayer")));
    QVERIFY(tray.start());
    const QStringList one{QStringLiteral("Lenmoss Dictation Player")};

    QProcess* first = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), one, 20000);
    auto sh = [](const QString& script) {
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    };
    // The icon is the program's small window in the tray's panel; its menu
    // opens on a right click, and "q" chooses "&Quit".
    const QString clickIcon = QStringLiteral(
        "for w in $(xdotool search --onlyvisible --classname '^lenmoss$'); do"
        "  eval $(xdotool getwindowgeometry --shell $w);"
        "  if [ $WIDTH -le 64 ]; then xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3; exit 0; fi;"
        "done; exit 1");
    // The icon may take a moment to be embedded and the menu to take the
    // keyboard: try a few times.
    for (int attempt = 0; attempt < 5 && first->state() == QProcess::Running; ++attempt) {
        if (!sh(clickIcon)) {
            QTest::qWait(500);
            continue;
        }
        QTest::qWait(1000);
        QVERIFY(sh(QStringLiteral("xdotool key q")));
        first->waitForFinished(3000);
    }
    QCOMPARE(first->state(), QProcess::NotRunning);
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList(), 10000);

    // The lock went with it: the next start shows its window.
    QProcess* next = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), one, 20000);
    QCOMPARE(next->state(), QProcess::Running);
}

void tst_Startup::startsInEnglishForUnknownLocale()
{
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    QProcess* process = launch(QStringLiteral("xx_YY.UTF-8"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{QStringLiteral("Lenmoss Dictation Player")}, 20000);
    QCOMPARE(process->state(), QProcess::Running);
    const QByteArray log = process->readAllStandardError();
    QVERIFY2(log.contains("No translation for ./translations/app_"), log.constData());
    QVERIFY2(!log.contains("Translation loaded"), log.constData());
}

void tst_Startup::refusesToRunWithoutOpenGL()
{
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    // The OpenGL check comes before the instance lock: the message shows
    // even while another instance runs.
    QProcess* running = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{QStringLiteral("Lenmoss Dictation Player")}, 20000);

    QProcess* withoutGL = launch(QStringLiteral("C"), {QStringLiteral("QT_XCB_GL_INTEGRATION=none")});
    const QString boxTitle = QStringLiteral("OpenGL is needed");
    QTRY_COMPARE_WITH_TIMEOUT(windows(boxTitle), QStringList{boxTitle}, 20000);
    QCOMPARE(withoutGL->state(), QProcess::Running);

    QProcess xdotool;
    xdotool.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("xdotool windowfocus --sync $(xdotool search --onlyvisible --name '^%1' | head -1)"
                                  " && xdotool key Return").arg(boxTitle)});
    QVERIFY(xdotool.waitForFinished(10000));
    QVERIFY(withoutGL->waitForFinished(10000));
    QCOMPARE(withoutGL->exitStatus(), QProcess::NormalExit);
    QCOMPARE(static_cast<signed char>(withoutGL->exitCode()), -1);
    QCOMPARE(running->state(), QProcess::Running);
}

void tst_Startup::makeFiles()
{
    const QString wav = QDir(elsewhere.path()).filePath(QStringLiteral("lesson.wav"));
    if (!QFile::exists(wav)) {
        const QString made = media.make(QStringLiteral("lesson.wav"), TestMedia::sineAudio(2.0, 44100), {});
        QVERIFY2(!made.isEmpty(), qPrintable(media.lastError()));
        QVERIFY(QFile::copy(made, wav));
    }
    QFile notes(QDir(elsewhere.path()).filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("My notes on the lesson.\n");
    notes.close();
    QFile junk(QDir(elsewhere.path()).filePath(QStringLiteral("junk.mp4")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, '\x17'));
    junk.close();
    QVERIFY(QDir(elsewhere.path()).mkpath(QStringLiteral("folder")));
#ifdef Q_OS_UNIX
    const QByteArray pipe = QFile::encodeName(QDir(elsewhere.path()).filePath(QStringLiteral("pipe.mp3")));
    if (!QFileInfo::exists(QString::fromLocal8Bit(pipe)))
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
#endif
}

void tst_Startup::commandLineOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("onStandardError");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                               << QByteArray("lenmoss " LENMOSS_VERSION "\n") << false;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QByteArray("Usage: lenmoss [FILE...]")
                            << false;
    QTest::newRow("-h, after a file") << QStringList{QStringLiteral("lesson.mp4"), QStringLiteral("-h")} << 0
                                      << QByteArray("--version") << false;
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2
                                       << QByteArray("unknown option --frobnicate") << true;
}

void tst_Startup::commandLineOptions()
{
    // Printed and done, without a window (and without a display).
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(bool, onStandardError);
    QProcess* run = launch(QStringLiteral("C"), {QStringLiteral("DISPLAY=")}, arguments);
    QVERIFY(run->waitForFinished(10000));
    QCOMPARE(run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(run->exitCode(), exitCode);
    const QByteArray printed = onStandardError ? run->readAllStandardError() : run->readAllStandardOutput();
    QVERIFY2(printed.contains(output), printed.constData());
}

void tst_Startup::opensFromTheCommandLine_data()
{
    // Names as typed in the folder the program was started from.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // titles of the windows that show
    const QString player = QStringLiteral("Lenmoss Dictation Player");
    const QString notes = QStringLiteral("notes.txt - Lenmoss");
    QTest::newRow("a recording") << QStringList{QStringLiteral("lesson.wav")}
                                 << QStringList{player + QStringLiteral(" — lesson.wav")};
    QTest::newRow("a document") << QStringList{QStringLiteral("notes.txt")} << QStringList{player, notes};
    QTest::newRow("both") << QStringList{QStringLiteral("./lesson.wav"), QStringLiteral("notes.txt")}
                          << QStringList{player + QStringLiteral(" — lesson.wav"), notes};
    // As a desktop entry's %U and file managers give it.
    QTest::newRow("a file: address")
        << QStringList{QUrl::fromLocalFile(QDir(elsewhere.path()).filePath(QStringLiteral("lesson.wav"))).toString()}
        << QStringList{player + QStringLiteral(" — lesson.wav")};
    QTest::newRow("an address on the network") << QStringList{QStringLiteral("https://example.org/lesson.mp3")}
                                               << QStringList{player, player};
    // A message over the window, titled as the window.
    QTest::newRow("missing") << QStringList{QStringLiteral("gone.mp4")} << QStringList{player, player};
    QTest::newRow("a folder") << QStringList{QStringLiteral("folder")} << QStringList{player, player};
    QTest::newRow("not playable") << QStringList{QStringLiteral("junk.mp4")} << QStringList{player, player};
    // Never read: said, not waited on.
    QTest::newRow("a device") << QStringList{QStringLiteral("/dev/zero")} << QStringList{player, player};
    QTest::newRow("a FIFO") << QStringList{QStringLiteral("pipe.mp3")} << QStringList{player, player};
}

void tst_Startup::opensFromTheCommandLine()
{
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    makeFiles();
    QProcess* run = launch(QStringLiteral("C"), {}, arguments);
    QVERIFY(run->waitForStarted());
    const auto shown = [] {
        QStringList titles = LaunchedProgram::windows(QStringLiteral("Lenmoss"))
                             + LaunchedProgram::windows(QStringLiteral("notes"));
        titles.sort();
        return titles;
    };
    expected.sort();
    QTRY_COMPARE_WITH_TIMEOUT(shown(), expected, 20000);
    QCOMPARE(run->state(), QProcess::Running);
}

void tst_Startup::secondStartHandsOver()
{
    // The second start hands its file to the first, which opens it, and
    // ends with 0 without a window of its own.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    makeFiles();
    const QString player = QStringLiteral("Lenmoss Dictation Player");
    QProcess* first = launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{player}, 20000);
    QProcess* second = launch(QStringLiteral("C"), {}, {QStringLiteral("lesson.wav")});
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{player + QStringLiteral(" — lesson.wav")}, 20000);
    // With its transcript beside it, without a click.
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Transcript of lesson.wav")),
                              QStringList{QStringLiteral("Transcript of lesson.wav - Lenmoss")}, 20000);
    // A document too, into the first one's editor.
    QProcess* third = launch(QStringLiteral("C"), {}, {QStringLiteral("notes.txt")});
    QVERIFY(third->waitForFinished(20000));
    QCOMPARE(third->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("notes")), QStringList{QStringLiteral("notes.txt - Lenmoss")},
                              20000);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_Startup::aThousandNamesOneNotUtf8()
{
    // As a file manager or a script may start it: a thousand names, one of
    // them a file whose name is Latin-1, not UTF-8, the last a recording.
    // The recording plays, one message says what could not be opened, and
    // the program goes on.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
#ifndef Q_OS_UNIX
    QSKIP("names as bytes are a Unix matter");
#else
    makeFiles();
    const QByteArray latin1 = QByteArray("le\xe7on.wav");
    const QByteArray latin1Path = QFile::encodeName(elsewhere.path()) + '/' + latin1;
    const int made = ::open(latin1Path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY2(made >= 0, latin1Path.constData());
    ::close(made);
    // Qt cannot name it to remove it with the folder.
    const auto removeLatin1 = qScopeGuard([&latin1Path] { ::unlink(latin1Path.constData()); });
    QList<QByteArray> arguments;
    for (int i = 0; i < 998; ++i)
        arguments << QByteArray("gone ") + QByteArray::number(i) + ".mp4";
    arguments << latin1 << QByteArray("lesson.wav");
    QProcess* run = program.startWithByteArguments(QStringLiteral("C.UTF-8"), arguments);
    QVERIFY(run->waitForStarted());
    const QString player = QStringLiteral("Lenmoss Dictation Player");
    // The window and, titled as the window, the message.
    const QStringList expected(2, player + QStringLiteral(" — lesson.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), expected, 20000);
    QCOMPARE(run->state(), QProcess::Running);
#endif
}

void tst_Startup::startsAtOnceOpenEveryFile()
{
    // Five starts at the same moment, each naming a recording of its own:
    // one becomes the program, the others hand their files over as soon as
    // it listens; none is dropped.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    makeFiles();
    QStringList names;
    for (int i = 1; i <= 5; ++i) {
        names << QStringLiteral("lesson%1.wav").arg(i);
        const QString copy = QDir(elsewhere.path()).filePath(names.last());
        QFile::remove(copy);
        QVERIFY(QFile::copy(QDir(elsewhere.path()).filePath(QStringLiteral("lesson.wav")), copy));
    }
    QList<QProcess*> starts;
    for (const QString& name : std::as_const(names))
        starts << launch(QStringLiteral("C"), {}, {name});
    const auto ended = [&starts] {
        return std::count_if(starts.begin(), starts.end(),
                             [](QProcess* p) { return p->state() == QProcess::NotRunning; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 4, 30000);
    for (QProcess* start : std::as_const(starts)) {
        if (start->state() == QProcess::NotRunning) {
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QVERIFY2(start->exitCode() == 0, start->readAllStandardError().constData());
        }
    }
    // Each was opened in turn: all five are among the recent recordings
    // (with what earlier tests opened).
    const auto missing = [this, &names] {
        QSettings settings(QDir(elsewhere.path()).filePath(QStringLiteral("config/Lenmoss/lenmoss.conf")),
                           QSettings::IniFormat);
        QStringList opened;
        for (const QString& file : settings.value(QStringLiteral("player/recent")).toStringList())
            opened << QFileInfo(file).fileName();
        QStringList notOpened;
        for (const QString& name : names) {
            if (!opened.contains(name))
                notOpened << name;
        }
        return notOpened;
    };
    QTRY_COMPARE_WITH_TIMEOUT(missing(), QStringList(), 20000);
}

void tst_Startup::aFloodOnTheSocketLeavesItAnswering()
{
    // Ten messages of a megabyte of junk names and a stream that never
    // ends, sent to the running program: the junk is said in one message,
    // the stream is cut off, and the next start is still answered.
    LENMOSS_REQUIRE(testenvironment::missingDisplay());
    makeFiles();
    const QString player = QStringLiteral("Lenmoss Dictation Player");
    launch(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(windows(), QStringList{player}, 20000);
    QByteArray junk;
    while (junk.size() < InstanceChannel::longestMessage - 64)
        junk += "/no/such/place/" + QByteArray::number(junk.size()) + '\n';
    for (int i = 0; i < 10; ++i) {
        QLocalSocket socket;
        socket.connectToServer(InstanceChannel::name());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(junk);
        QVERIFY(socket.waitForBytesWritten(10000));
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            QVERIFY(socket.waitForDisconnected(10000));
    }
    QLocalSocket endless;
    endless.connectToServer(InstanceChannel::name());
    QVERIFY(endless.waitForConnected(5000));
    const QByteArray piece(1024 * 1024, 'x');
    qint64 sent = 0;
    while (endless.state() == QLocalSocket::ConnectedState && sent < 512LL * 1024 * 1024) {
        sent += endless.write(piece);
        endless.waitForBytesWritten(2000);
    }
    QVERIFY2(sent < 64LL * 1024 * 1024, qPrintable(QStringLiteral("%1 MB taken before it was cut off").arg(sent >> 20)));

    QProcess* next = launch(QStringLiteral("C"), {}, {QStringLiteral("lesson.wav")});
    QVERIFY(next->waitForFinished(30000));
    QCOMPARE(next->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(windows().contains(player + QStringLiteral(" — lesson.wav")), 20000);
    // One message for the names that are not there, not thousands.
    QVERIFY2(windows().size() <= 2, qPrintable(windows().join(QStringLiteral(", "))));
}

LENMOSS_TEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
