#include "mediatime.h"
#include "testmain.h"
#include "playerwindow.h"
#include "freshplayer.h"

#include "buttonstrip.h"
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
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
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
    void screenSaverHeldWhileAVideoPlays();

private:
    // A call over the bus from the client's connection; its reply, or an
    // error message with why.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {});
    QVariant property(const QString& name);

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

    // PlayPause pauses and plays.
    QCOMPARE(call(playerInterface, QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(m->isStopped());
    QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    QTRY_COMPARE(told.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    call(playerInterface, QStringLiteral("Play"));
    QTRY_VERIFY(!m->isStopped());
    call(playerInterface, QStringLiteral("Play")); // playing already: nothing
    QVERIFY(!m->isStopped());

    // Next is the drill's next sentence; Previous its previous.
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    call(playerInterface, QStringLiteral("Next"));
    QTRY_COMPARE(sentence->text(), QStringLiteral("1 / 2"));
    call(playerInterface, QStringLiteral("Next"));
    QTRY_COMPARE(sentence->text(), QStringLiteral("2 / 2"));
    QTRY_COMPARE(told.value(QStringLiteral("CanGoPrevious")).toBool(), true);
    call(playerInterface, QStringLiteral("Previous"));
    QTRY_COMPARE(sentence->text(), QStringLiteral("1 / 2"));

    // A position in another sentence drills that one from there: the loop
    // does not pull it back into the sentence left.
    const QDBusObjectPath track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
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
    QCOMPARE(property(QStringLiteral("MinimumRate")).toDouble(), PlayerWindow::slowestSpeed);
    QCOMPARE(property(QStringLiteral("MaximumRate")).toDouble(), PlayerWindow::fastestSpeed);
    QTRY_COMPARE(told.value(QStringLiteral("Rate")).toDouble(), 0.5);
    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {playerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.3))});
    QTRY_COMPARE(window->buttonStrip->volume(), 0.3);

    // The position, set: from the beginning without marks, at half speed,
    // the recording is at 2.2 s at once (played, it would take 4 s), and the
    // jump is told.
    PropertiesWatcher jumps;
    QVERIFY(client().connect(service, path, playerInterface, QStringLiteral("Seeked"), &jumps,
                             SLOT(seeked(qlonglong))));
    window->on_actionFromBeginning();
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

    // Stop holds the recording; the file stays open.
    call(playerInterface, QStringLiteral("Play"));
    QTRY_VERIFY(!m->isStopped());
    call(playerInterface, QStringLiteral("Stop"));
    QTRY_VERIFY(m->isStopped());
    QCOMPARE(window->media, m);

    // Closed from the player: nothing to play, told.
    window->on_actionStop();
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
    window->on_actionPlayPause();
    QTRY_VERIFY(!saver.held());
    QCOMPARE(saver.released, QList<uint>{42});
    window->on_actionPlayPause();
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

LENMOSS_TEST_MAIN(tst_DesktopServices)
#include "tst_desktopservices.moc"
