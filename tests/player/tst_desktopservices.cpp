#include "mediatime.h"
#include "testmain.h"
#include "playerwindow.h"
#include "freshplayer.h"

#include "buttonstrip.h"
#include "command.h"
#include "controlzones.h"
#include "keytable.h"
#include "lessoncontroller.h"
#include "lessonstore.h"
#include "sentencedrill.h"
#include "media.h"
#include "mprisservice.h"
#include "testmedia.h"
#include "textedit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QMessageBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTcpServer>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

// A screen saver of the desktop's kind (org.freedesktop.ScreenSaver), on a
// connection of its own: it notes what it is asked.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList reasons;   // of each hold asked for
    QList<uint> released;  // the cookies let go
    uint next = 41;
    bool held() const { return reasons.size() > released.size(); }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        reasons << application + QStringLiteral(": ") + reason;
        return ++next;
    }
    void UnInhibit(uint cookie) { released << cookie; }
};

// Notes each PropertiesChanged the player sends: the last value of each property.
class PropertiesWatcher : public QObject
{
    Q_OBJECT
public:
    QVariantMap told;
    QList<qlonglong> seeks; // each Seeked, its position

public slots:
    void seeked(qlonglong position) { seeks << position; }
    void changed(const QString&, const QVariantMap& properties, const QStringList&)
    {
        for (auto it = properties.begin(); it != properties.end(); ++it)
            told.insert(it.key(), it.value());
    }
};

// The player seen from the desktop: its media controls (MPRIS) on the
// session bus, worked by a client on a connection of its own as a panel
// applet or a media key daemon does, and the screen saver it holds off.
// The test runs in a D-Bus session of its own.
class tst_DesktopServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mediaControls();
    void stepsOnceTheSentencesAreFound();
    void addressesOpenOrSayWhy();
    void everyRouteRunsTheSameCommand_data();
    void everyRouteRunsTheSameCommand();
    void screenSaverHeldWhileAVideoPlays();

private:
    // A call over the bus from the client's connection; its reply, or an
    // error message with why.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {});
    QVariant property(const QString& name);
    // What a command can change, as text: whether a recording is open and
    // plays, the marks, the place (while paused), the sentence, the
    // speed, the volume, the editor, full screen, the notice shown.
    QMap<QString, QString> state() const;
    QString openedByCommand; // the last menu or dialog a command opened

    TestMedia media;
    QString video;   // 3 s of pictures and tones, two subtitled sentences
    QString sound;   // the tones alone
    std::unique_ptr<PlayerWindow> window;
};

namespace {

const QString service = QStringLiteral("org.mpris.MediaPlayer2.lenmoss");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

QDBusConnection client()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
}

} // namespace

QDBusMessage tst_DesktopServices::call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Asynchronous: the player answers from this same thread's event loop.
    QDBusPendingCallWatcher watcher(client().asyncCall(message, 10000));
    if (!QTest::qWaitFor([&watcher] { return watcher.isFinished(); }, 15000))
        return QDBusMessage::createError(QStringLiteral("test.Timeout"), QStringLiteral("no answer in 15 s"));
    return watcher.reply();
}

QVariant tst_DesktopServices::property(const QString& name)
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {playerInterface, name});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("error: ") + reply.errorMessage();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

void tst_DesktopServices::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    LENMOSS_REQUIRE(QDBusConnection::sessionBus().isConnected()
                        ? QString()
                        : QStringLiteral("no session bus (run under dbus-run-session)"));
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true);
    media.write(QStringLiteral("lesson.srt"), "1\n00:00:00,500 --> 00:00:01,200\nOne.\n\n"
                                              "2\n00:00:01,600 --> 00:00:02,400\nTwo.\n\n");
    video = media.make(QStringLiteral("lesson.mp4"), TestMedia::testVideo(160, 120, 3.0) + TestMedia::steppedTones(3.0),
                       {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")});
    QVERIFY2(!video.isEmpty(), qPrintable(media.lastError()));
    sound = media.make(QStringLiteral("tones.wav"), TestMedia::steppedTones(3.0), {});
    QVERIFY2(!sound.isEmpty(), qPrintable(media.lastError()));
}

void tst_DesktopServices::init()
{
    window = freshPlayer();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_DesktopServices::cleanup()
{
    if (window && window->editor)
        window->editor->findChild<QTextEdit*>()->document()->setModified(false);
    window.reset();
}

void tst_DesktopServices::mediaControls()
{
    // On the bus under the player's name, with nothing to play yet.
    QVERIFY(client().interface()->isServiceRegistered(service));
    QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(property(QStringLiteral("CanPlay")).toBool(), false);
    const QDBusMessage identity = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                       {QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("DesktopEntry")});
    QCOMPARE(identity.arguments().value(0).value<QDBusVariant>().variant().toString(),
             QStringLiteral("org.lenmoss.Lenmoss"));
    // The types it takes are those its desktop entry opens.
    QFile entry(QStringLiteral(LENMOSS_DESKTOP_FILE));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QStringList opened;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            opened = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    const QDBusMessage types = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("SupportedMimeTypes")});
    QCOMPARE(types.arguments().value(0).value<QDBusVariant>().variant().toStringList(), opened);

    // What changes is told as it changes.
    PropertiesWatcher watcher;
    const QVariantMap& told = watcher.told;
    QVERIFY(client().connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"), &watcher,
                             SLOT(changed(QString, QVariantMap, QStringList))));

    QVERIFY(window->openFile(video));
    Media* m = window->media;
    QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("lesson"));
    QCOMPARE(metadata.value(QStringLiteral("xesam:url")).toString(), QUrl::fromLocalFile(video).toString());
    QVERIFY2(std::abs(metadata.value(QStringLiteral("mpris:length")).toLongLong() - 3000000) < 100000,
             qPrintable(metadata.value(QStringLiteral("mpris:length")).toString()));
    QCOMPARE(property(QStringLiteral("CanGoNext")).toBool(), true);
    QCOMPARE(property(QStringLiteral("CanGoPrevious")).toBool(), true); // before any step: it starts the drill
    // The volume as heard, from the start.
    QCOMPARE(property(QStringLiteral("Volume")).toDouble(), window->buttonStrip->volume());

    // PlayPause pauses and plays.
    QCOMPARE(call(playerInterface, QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(m->isStopped());
    QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    QTRY_COMPARE(told.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    call(playerInterface, QStringLiteral("Play"));
    QTRY_VERIFY(!m->isStopped());
    call(playerInterface, QStringLiteral("Play")); // playing already: nothing
    QVERIFY(!m->isStopped());

    // Next is the drill's sentence after the place played (paused and put
    // back at the start first: how far it played meanwhile does not count);
    // Previous its previous. Before the first sentence, Previous starts the
    // drill; on the first, it plays it again.
    const QDBusObjectPath track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    call(playerInterface, QStringLiteral("Pause"));
    QTRY_VERIFY(m->isStopped());
    QCOMPARE(call(playerInterface, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(0)}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY2(m->currentPosition() - m->startPosition() < 100000, "SetPosition while paused did not move the place");
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    call(playerInterface, QStringLiteral("Previous"));
    QTRY_COMPARE(sentence->text(), QStringLiteral("1 / 2"));
    QTRY_VERIFY(!m->isStopped());
    call(playerInterface, QStringLiteral("Pause"));
    QTRY_VERIFY(m->isStopped());
    call(playerInterface, QStringLiteral("Previous"));
    QTRY_VERIFY2(!m->isStopped(), "Previous on the first sentence did not play it again");
    QCOMPARE(sentence->text(), QStringLiteral("1 / 2"));
    call(playerInterface, QStringLiteral("Next"));
    QTRY_COMPARE(sentence->text(), QStringLiteral("2 / 2"));
    QTRY_COMPARE(told.value(QStringLiteral("CanGoPrevious")).toBool(), true);
    call(playerInterface, QStringLiteral("Previous"));
    QTRY_COMPARE(sentence->text(), QStringLiteral("1 / 2"));

    // A position in another sentence drills that one from there: the loop
    // does not pull it back into the sentence left.
    QCOMPARE(call(playerInterface, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(1900000)}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(sentence->text(), QStringLiteral("2 / 2"));
    QCOMPARE(window->lesson->markIn(), window->lesson->drill()->sentenceIn(1));
    QVERIFY2(QTest::qWaitFor([m] { return m->currentPosition() - m->startPosition() >= 1900000; }, 3000),
             qPrintable(QString::number(m->currentPosition() - m->startPosition())));
    QVERIFY2(m->currentPosition() - m->startPosition() >= 1500000,
             qPrintable(QString::number(m->currentPosition() - m->startPosition())));

    // The position, read.
    const qlonglong at = property(QStringLiteral("Position")).toLongLong();
    QVERIFY2(at > 0 && at <= 3000000, qPrintable(QString::number(at)));

    // The rate is the speed; the volume the strip's.
    QCOMPARE(call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                  {playerInterface, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(0.5))})
                 .type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(window->buttonStrip->shownSpeed(), 0.5);
    QCOMPARE(property(QStringLiteral("Rate")).toDouble(), 0.5);
    QCOMPARE(property(QStringLiteral("MinimumRate")).toDouble(), practice::LessonController::slowestSpeed);
    QCOMPARE(property(QStringLiteral("MaximumRate")).toDouble(), practice::LessonController::fastestSpeed);
    QTRY_COMPARE(told.value(QStringLiteral("Rate")).toDouble(), 0.5);
    // Rate 0 is a pause, the speed kept.
    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {playerInterface, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(0.0))});
    QTRY_VERIFY2(m->isStopped(), "Rate 0 did not pause");
    QCOMPARE(property(QStringLiteral("Rate")).toDouble(), 0.5);
    QCOMPARE(window->buttonStrip->shownSpeed(), 0.5);
    call(playerInterface, QStringLiteral("Play"));
    QTRY_VERIFY(!m->isStopped());

    // LoopStatus is the drilled sentence's loop: Repeat Always (Track) or
    // Once (None), set from the bus and kept as the drill's choice.
    QCOMPARE(property(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {playerInterface, QStringLiteral("LoopStatus"), QVariant::fromValue(QDBusVariant(QStringLiteral("None")))});
    QTRY_COMPARE(window->lesson->drill()->settings().repeats, 1);
    QVERIFY(!m->isLooping());
    QCOMPARE(property(QStringLiteral("LoopStatus")).toString(), QStringLiteral("None"));
    QTRY_COMPARE(told.value(QStringLiteral("LoopStatus")).toString(), QStringLiteral("None"));
    QCOMPARE(QSettings().value(QStringLiteral("drill/repeats")).toInt(), 1);
    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {playerInterface, QStringLiteral("LoopStatus"), QVariant::fromValue(QDBusVariant(QStringLiteral("Track")))});
    QTRY_COMPARE(window->lesson->drill()->settings().repeats, 0);
    QVERIFY(m->isLooping());
    QTRY_COMPARE(told.value(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {playerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.3))});
    QTRY_COMPARE(window->buttonStrip->volume(), 0.3);

    // The position, set: from the beginning without marks, at half speed,
    // the recording is at 2.2 s at once (played, it would take 4 s), and the
    // jump is told.
    PropertiesWatcher jumps;
    QVERIFY(client().connect(service, path, playerInterface, QStringLiteral("Seeked"), &jumps,
                             SLOT(seeked(qlonglong))));
    window->runCommand(practice::Command::FromBeginning);
    QTRY_VERIFY(!m->isStopped());
    call(playerInterface, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/lenmoss/Track/0"))), qlonglong(2200000)});
    call(playerInterface, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(9000000)});
    QCOMPARE(jumps.seeks, QList<qlonglong>{}); // another track's, or past the end: ignored
    QCOMPARE(call(playerInterface, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(2200000)}).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY2(QTest::qWaitFor([m] { return m->currentPosition() - m->startPosition() >= 2200000; }, 2000),
             qPrintable(QString::number(m->currentPosition() - m->startPosition())));
    QTRY_COMPARE(jumps.seeks, QList<qlonglong>{2200000});

    // Stop: stopped at the beginning, the file still open; Play then
    // starts from there.
    call(playerInterface, QStringLiteral("Play"));
    QTRY_VERIFY(!m->isStopped());
    call(playerInterface, QStringLiteral("Stop"));
    QTRY_VERIFY(m->isStopped());
    QCOMPARE(window->media, m);
    QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QTRY_COMPARE(told.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QTRY_VERIFY2(m->currentPosition() - m->startPosition() < 100000,
                 qPrintable(QString::number(m->currentPosition() - m->startPosition())));
    call(playerInterface, QStringLiteral("Play"));
    QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QVERIFY2(m->currentPosition() - m->startPosition() < 1000000,
             qPrintable(QString::number(m->currentPosition() - m->startPosition())));

    // Closed from the player: nothing to play, told.
    window->runCommand(practice::Command::CloseRecording);
    QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")))
                 .value(QStringLiteral("mpris:trackid"))
                 .value<QDBusObjectPath>()
                 .path(),
             QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    // Gone with the window.
    window.reset();
    QTRY_VERIFY(!client().interface()->isServiceRegistered(service));
}

void tst_DesktopServices::stepsOnceTheSentencesAreFound()
{
    // A recording without subtitles: its sentences are found in its pauses
    // in the background. Once they are, the media controls can step to the
    // next one, before any key was pressed.
    const QString phrases = media.make(
        QStringLiteral("phrases.flac"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='(between(t,0.3,1.5)+between(t,2.3,3.5))*0.4*sin(2*PI*300*t)*(0.7+0.3*sin(2*PI*4*t))':"
                        "s=16000:d=4.5")},
        {});
    QVERIFY2(!phrases.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(phrases));
    QTRY_VERIFY2_WITH_TIMEOUT(window->lesson->drill()->count() > 0, "no sentences found in the pauses", 20000);
    QTRY_COMPARE(property(QStringLiteral("CanGoNext")).toBool(), true);
    // Next reaches the drill: the sentence after the place played, or the
    // lesson's end when the place is past the last one.
    call(playerInterface, QStringLiteral("Next"));
    QTRY_VERIFY2(window->lesson->drill()->current() >= 0 || window->lesson->drill()->isFinished(),
                 "Next from the media controls did not reach the drill");
}

void tst_DesktopServices::addressesOpenOrSayWhy()
{
    // OpenUri and a drop take a file: address as file managers write it (a
    // space as %20) and play it; an address on the network is told why it
    // does not open, never silently ignored, and nothing is asked of it (a
    // server of the test's own listens there).
    const QString spaced = media.path(QStringLiteral("a lesson.wav"));
    QVERIFY(QFileInfo::exists(spaced) || QFile::copy(sound, spaced));
    QTcpServer web;
    QVERIFY(web.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1/lesson.mp3").arg(web.serverPort());
    const QString fileAddress = QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded);
    QVERIFY(fileAddress.contains(QStringLiteral("%20")));

    QCOMPARE(call(playerInterface, QStringLiteral("OpenUri"), {fileAddress}).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(window->lesson->recording(), QFileInfo(spaced).absoluteFilePath());
    const auto toldWhy = [this] {
        return window->errorBox && window->errorBox->isVisible()
               && window->errorBox->text().contains(QStringLiteral("an address on the network"));
    };
    QCOMPARE(call(playerInterface, QStringLiteral("OpenUri"), {address}).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY2(toldWhy(), "OpenUri with an http address said nothing");
    QCOMPARE(window->lesson->recording(), QFileInfo(spaced).absoluteFilePath()); // what played plays on
    window->errorBox->close();

    const auto drop = [this](const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        window->dropEvent(&event); // as the drag's end hands it over
        QVERIFY(event.isAccepted());
    };
    drop(QUrl(address));
    QTRY_VERIFY2(toldWhy(), "a dropped http address said nothing");
    window->errorBox->close();
    drop(QUrl::fromLocalFile(sound));
    QTRY_COMPARE(window->lesson->recording(), QFileInfo(sound).absoluteFilePath());
    QVERIFY2(!web.hasPendingConnections(), "the address on the network was asked for");
}

void tst_DesktopServices::screenSaverHeldWhileAVideoPlays()
{
    FakeScreenSaver saver;
    QDBusConnection desk = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desk"));
    QVERIFY(desk.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots));
    QVERIFY(desk.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    const auto gone = qScopeGuard([&desk] {
        desk.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        desk.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    });

    // A video plays: held, with a reason a desktop can show.
    QVERIFY(window->openFile(video));
    QTRY_VERIFY(saver.held());
    QCOMPARE(saver.reasons.size(), 1);
    QCOMPARE(saver.reasons.first(), QStringLiteral("Lenmoss: Playing a video"));
    // Paused: let go, with its own cookie; played on: held again.
    window->runCommand(practice::Command::PlayPause);
    QTRY_VERIFY(!saver.held());
    QCOMPARE(saver.released, QList<uint>{42});
    window->runCommand(practice::Command::PlayPause);
    QTRY_VERIFY(saver.held());
    // Sound alone lets the screen sleep.
    QVERIFY(window->openFile(sound));
    QTRY_VERIFY(!window->media->isStopped());
    QTRY_VERIFY(!saver.held());
    // Back to the video, then the window closes: let go.
    QVERIFY(window->openFile(video));
    QTRY_VERIFY(saver.held());
    window.reset();
    QTRY_VERIFY(!saver.held());
}

QMap<QString, QString> tst_DesktopServices::state() const
{
    const auto seconds = [this](int64_t at) {
        return QString::number(static_cast<double>(at - window->media->startPosition()) / 1e6, 'f', 1);
    };
    QMap<QString, QString> shown;
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("notice"));
    shown[QStringLiteral("open")] = window->media ? QStringLiteral("yes") : QStringLiteral("no");
    shown[QStringLiteral("speed")] = QString::number(window->lesson->speed(), 'f', 1);
    shown[QStringLiteral("volume")] = QString::number(window->buttonStrip->volume(), 'f', 1);
    shown[QStringLiteral("muted")] = window->buttonStrip->isMuted() ? QStringLiteral("yes") : QStringLiteral("no");
    shown[QStringLiteral("editor")] = window->editor->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden");
    shown[QStringLiteral("full")] = window->actionFullscreen->isChecked() ? QStringLiteral("yes") : QStringLiteral("no");
    shown[QStringLiteral("notice")] = notice && notice->isVisible() ? notice->text() : QString();
    shown[QStringLiteral("opened")] = openedByCommand;
    if (!window->media)
        return shown;
    const bool playing = window->lesson->isPlaying();
    shown[QStringLiteral("playing")] = playing ? QStringLiteral("yes") : QStringLiteral("no");
    shown[QStringLiteral("in")] = seconds(window->lesson->markIn());
    shown[QStringLiteral("out")] = seconds(window->lesson->markOut());
    shown[QStringLiteral("sentence")] = QString::number(window->lesson->drill()->current() + 1);
    if (!playing)
        shown[QStringLiteral("at")] = seconds(window->media->currentPosition());
    return shown;
}

void tst_DesktopServices::everyRouteRunsTheSameCommand_data()
{
    // From a recording open and paused at 1.0 s between marks at 0.8 and
    // 2.2 s, at 0.8x, with the volume at a half: what each command
    // changes. "*": changed in a way this test does not pin (the place a
    // step plays from). The routes are every key the key table gives the
    // command, the same keys passed on by the editor, the strip's button,
    // the player's menu and the editor's Player menu, and the desktop's
    // media controls. A window a command opens (the menu, the Open dialog)
    // is noted and closed. Quit and Help end the program or start a
    // browser: tst_startup and tst_playerwindowdesktop drive them.
    QTest::addColumn<practice::Command>("command");
    QTest::addColumn<int>("sentence"); // drilled before, 1-based; 0: none
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QStringList>("mediaControls");
    QTest::addColumn<QStringList>("changes"); // key=value
    using C = practice::Command;
    const auto row = [](C command, int sentence, bool playing, const QString& mpris, const char* changes) {
        QTest::newRow(practice::commandName(command))
            << command << sentence << playing << mpris.split(QLatin1Char(' '), Qt::SkipEmptyParts)
            << QString::fromLatin1(changes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    row(C::PlayPause, 0, false, QStringLiteral("PlayPause"), "playing=yes");
    row(C::Play, 0, false, QStringLiteral("Play"), "playing=yes");
    row(C::Pause, 0, true, QStringLiteral("Pause"), "playing=no at=*"); // Stop goes back to the beginning: mediaControls
    row(C::CloseRecording, 0, false, {}, "open=no");
    row(C::Back30, 0, false, {}, "at=0.0");
    row(C::Forward30, 0, false, {}, "at=*");
    row(C::FromBeginning, 0, false, {}, "in=0.0 out=3.0 at=0.0");
    row(C::Slower, 0, false, {}, "speed=0.7");
    row(C::Faster, 0, false, {}, "speed=0.9");
    row(C::NormalSpeed, 0, false, {}, "speed=1.0");
    row(C::MarkInEarlier, 0, false, {}, "in=0.7");
    row(C::MarkInLater, 0, false, {}, "in=0.9");
    row(C::MarkOutEarlier, 0, false, {}, "out=2.1");
    row(C::MarkOutLater, 0, false, {}, "out=2.3");
    row(C::MarkInHere, 0, false, {}, "in=1.0");
    row(C::MarkOutHere, 0, false, {}, "out=1.0 at=*");
    row(C::LoopToMarkIn, 0, false, {}, "in=0.0 out=0.8 at=*");
    row(C::LoopFromMarkOut, 0, false, {}, "in=2.2 out=3.0 at=2.2");
    row(C::ClearMarks, 0, false, {}, "in=0.0 out=3.0");
    row(C::NextSentence, 1, false, QStringLiteral("Next"), "sentence=2 playing=yes in=* out=*");
    row(C::PreviousSentence, 2, false, QStringLiteral("Previous"), "sentence=1 playing=yes in=* out=*");
    row(C::SentenceAgain, 2, false, {}, "playing=yes");
    row(C::ShowAnswer, 2, false, {}, "notice=Two.");
    row(C::VolumeUp, 0, false, {}, "volume=0.6");
    row(C::VolumeDown, 0, false, {}, "volume=0.4");
    row(C::Mute, 0, false, {}, "muted=yes volume=0.5");
    row(C::ToggleEditor, 0, false, {}, "editor=shown");
    row(C::OtherWindow, 0, false, {}, "editor=shown");
    row(C::FullScreen, 0, false, {}, "full=yes");
    row(C::ShowMenu, 0, false, {}, "opened=menu");
    row(C::Open, 0, false, {}, "opened=dialog");
}

void tst_DesktopServices::everyRouteRunsTheSameCommand()
{
    QFETCH(practice::Command, command);
    QFETCH(int, sentence);
    QFETCH(bool, playing);
    QFETCH(QStringList, mediaControls);
    QFETCH(QStringList, changes);
    QString recording = media.path(QStringLiteral("commands.wav"));
    if (!QFileInfo::exists(recording)) {
        media.write(QStringLiteral("commands.srt"), "1\n00:00:00,500 --> 00:00:01,200\nOne.\n\n"
                                                    "2\n00:00:01,600 --> 00:00:02,400\nTwo.\n\n");
        recording = media.make(QStringLiteral("commands.wav"), TestMedia::steppedTones(3.0), {});
        QVERIFY2(!recording.isEmpty(), qPrintable(media.lastError()));
    }

    // Each route, and the run that goes through it.
    QVector<QPair<QString, std::function<void()>>> routes;
    for (const keytable::Binding& binding : keytable::bindings()) {
        if (binding.command != command)
            continue;
        const int key = binding.key;
        const QString name = QKeySequence(key).toString();
        routes.append({QStringLiteral("key ") + name, [this, key] {
                           QTest::keyClick(window.get(), static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask),
                                           Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
                       }});
        if (binding.scope == keytable::Scope::PlayerAndEditor)
            routes.append({QStringLiteral("editor's key ") + name, [this, key] { window->keyFromEditor(key); }});
    }
    for (controlzones::Control control : controlzones::tabOrder()) {
        if (controlzones::commandOf(control) == command)
            routes.append({QStringLiteral("strip"), [this, control] { window->buttonStrip->pressControl(control); }});
    }
    const auto menuRoute = [this, command](const QString& name, bool fromEditor) {
        return QPair<QString, std::function<void()>>(name, [this, command, fromEditor] {
            QMenu menu;
            if (fromEditor)
                window->fillEditorPlayerMenu(menu);
            else
                window->fillMenu(menu);
            const QString text = window->commandText(command);
            QAction* found = nullptr;
            std::function<void(QMenu*)> look = [&](QMenu* in) {
                for (QAction* action : in->actions()) {
                    if (action->menu())
                        look(action->menu());
                    else if (action->text() == text && !found)
                        found = action;
                }
            };
            look(&menu);
            if (!found)
                QFAIL(qPrintable(QStringLiteral("no menu entry \"%1\"").arg(text)));
            QVERIFY2(found->isEnabled(), qPrintable(QStringLiteral("\"%1\" is not enabled").arg(text)));
            found->trigger();
        });
    };
    routes.append(menuRoute(QStringLiteral("player's menu"), false));
    routes.append(menuRoute(QStringLiteral("editor's Player menu"), true));
    for (const QString& method : mediaControls)
        routes.append({QStringLiteral("media controls' ") + method, [this, method] {
                           const QDBusMessage reply = call(playerInterface, method);
                           QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
                       }});

    // Commands the menus do not offer: the editor's button, the menu key
    // (it opens the menu), and the media controls' one-way Play and Pause
    // (the menus have Play / Pause).
    const QSet<practice::Command> noMenu{practice::Command::ToggleEditor, practice::Command::Play,
                                         practice::Command::Pause, practice::Command::ShowMenu};
    int run = 0;
    for (const auto& [route, go] : routes) {
        if (route.contains(QLatin1String("menu")) && noMenu.contains(command))
            continue;
        // From the editor the other window is the player (a test of its
        // own); its Player menu has no full screen and no Open.
        if (route.startsWith(QLatin1String("editor's")) && command == practice::Command::OtherWindow)
            continue;
        if (route == QLatin1String("editor's Player menu")
            && (command == practice::Command::FullScreen || command == practice::Command::Open))
            continue;
        window.reset(); // its name on the bus goes with it
        window = freshPlayer();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->openFile(recording));
        QTRY_VERIFY2(window->lesson->drill()->count() == 2, "the subtitles were not read");
        window->setSpeed(0.8);
        if (sentence > 0) {
            window->lesson->drill()->go(sentence - 1);
            QTRY_VERIFY(window->lesson->isPlaying());
        } else {
            window->lesson->setMarkIn(window->media->startPosition() + fileTime(0.8));
            window->lesson->setMarkOut(window->media->startPosition() + fileTime(2.2));
            window->lesson->seekTo(window->media->startPosition() + fileTime(1.0));
        }
        if (window->lesson->isPlaying() != playing)
            window->lesson->playOrPause();
        QTRY_COMPARE(window->lesson->isPlaying(), playing);
        if (!playing && sentence == 0)
            QTRY_COMPARE(state().value(QStringLiteral("at")), QStringLiteral("1.0"));
        QMap<QString, QString> expected = state();
        for (const QString& change : changes) {
            const QString key = change.section(QLatin1Char('='), 0, 0);
            expected[key] = change.section(QLatin1Char('='), 1);
        }
        if (expected.value(QStringLiteral("open")) == QLatin1String("no")) {
            for (const char* gone : {"playing", "in", "out", "sentence", "at"})
                expected.remove(QLatin1String(gone));
        }
        if (expected.value(QStringLiteral("playing")) == QLatin1String("yes"))
            expected.remove(QStringLiteral("at"));
        const auto shown = [&] {
            QMap<QString, QString> now = state();
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                if (it.value() == QLatin1String("*"))
                    now[it.key()] = QStringLiteral("*");
            }
            return now;
        };
        // What the command opens (a menu, a dialog) runs a loop of its own:
        // noted and closed from here.
        openedByCommand.clear();
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                openedByCommand = QStringLiteral("menu");
                popup->close();
            } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                openedByCommand = QStringLiteral("dialog");
                dialog->reject();
            }
        });
        closer.start();
        go();
        if (QTest::currentTestFailed())
            return;
        if (!QTest::qWaitFor([&] { return shown() == expected; }, 5000)) {
            const auto text = [](const QMap<QString, QString>& values) {
                QStringList pairs;
                for (auto it = values.begin(); it != values.end(); ++it)
                    pairs << it.key() + QLatin1Char('=') + it.value();
                return pairs.join(QLatin1Char(' '));
            };
            QFAIL(qPrintable(QStringLiteral("by the %1: %2, expected %3").arg(route, text(shown()), text(expected))));
        }
        window->editor->findChild<QTextEdit*>()->document()->setModified(false);
        ++run;
    }
    QVERIFY2(run > 0, "no route reaches the command");
}

LENMOSS_TEST_MAIN(tst_DesktopServices)
#include "tst_desktopservices.moc"
