#include "freshplayer.h"
#include "instancechannel.h"
#include "playerwindow.h"
#include "testmain.h"
#include "testmedia.h"
#include "textedit.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// The window while other programs on the machine misbehave towards it:
// on the instance socket (a flood, clients that stall, a thousand
// hand-overs in a second) and on the media controls (an address of a
// megabyte). A probe on the window's thread fires every 20 ms while each
// attack runs; nothing a client does may hold the window more than 50 ms
// past its time. The attackers are a program of their own
// (hostileclient.py). The test runs in a D-Bus session of its own.
class tst_HostileClients : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theWindowAnswersThroughout_data();
    void theWindowAnswersThroughout();

private:
    std::unique_ptr<PlayerWindow> window;
    std::unique_ptr<InstanceChannel> channel;
    TestMedia media;
    QString recording;
    bool attackOver = false; // the attacker's last hand-over reached the window
};

namespace {

// How late, at most, a 20 ms timer on this thread fired while it ran.
class FreezeProbe : public QObject
{
public:
    static constexpr int everyMs = 20;

    FreezeProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] {
            worst = std::max(worst, since.restart() - everyMs);
            ++fired;
        });
        since.start();
        timer.start(everyMs);
    }
    qint64 worstLateMs() const { return worst; }
    int firings() const { return fired; }

private:
    QTimer timer;
    QElapsedTimer since;
    qint64 worst = 0;
    int fired = 0;
};

// What the attacker printed, "name value" a line.
QMap<QString, QString> findings(const QByteArray& output)
{
    QMap<QString, QString> said;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            said.insert(QString::fromUtf8(line.left(space)), QString::fromUtf8(line.mid(space + 1)));
    }
    return said;
}

} // namespace

void tst_HostileClients::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    LENMOSS_REQUIRE(QDBusConnection::sessionBus().isConnected()
                        ? QString()
                        : QStringLiteral("no session bus (run under dbus-run-session)"));
    LENMOSS_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QString()
                                                                       : QStringLiteral("no python3"));
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    recording = media.make(QStringLiteral("lesson.wav"), TestMedia::sineAudio(2.0, 44100), {});
    QVERIFY2(!recording.isEmpty(), qPrintable(media.lastError()));
    window = freshPlayer();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // As main() wires them.
    channel = std::make_unique<InstanceChannel>();
    QVERIFY2(channel->listen(), qPrintable(InstanceChannel::name()));
    connect(channel.get(), &InstanceChannel::received, window.get(), [this](const QStringList& paths) {
        window->bringToFront();
        window->openPaths(paths);
        attackOver = attackOver || paths.contains(QStringLiteral("/hostile-client/attack-over"));
    });
}

void tst_HostileClients::cleanupTestCase()
{
    channel.reset();
    if (window && window->editor)
        window->editor->findChild<QTextEdit*>()->document()->setModified(false);
    window.reset();
}

void tst_HostileClients::theWindowAnswersThroughout_data()
{
    QTest::addColumn<QStringList>("attack"); // hostileclient.py's arguments after the attack's name
    const QString socket = QStringLiteral("SOCKET");
    QTest::newRow("a socket flood") << QStringList{QStringLiteral("flood"), socket};
    QTest::newRow("clients that stall") << QStringList{QStringLiteral("stall"), socket};
    QTest::newRow("a 1 MB address to open") << QStringList{QStringLiteral("uri"), socket, QStringLiteral("BUS"),
                                                             QString::number(1000012)};
    // Names of files that are not there, as a script in a loop or a fuzzer
    // sends them (opening a real recording is the learner's own work).
    QTest::newRow("1,000 hand-overs in a second")
        << QStringList{QStringLiteral("handovers"), socket, QString::number(1000), QStringLiteral("/no/such/last.mp3")};
}

void tst_HostileClients::theWindowAnswersThroughout()
{
    QFETCH(QStringList, attack);
    attack.replaceInStrings(QStringLiteral("SOCKET"), InstanceChannel::name());
    attack.replaceInStrings(QStringLiteral("BUS"), QStringLiteral("org.mpris.MediaPlayer2.lenmoss"));
    attack.replaceInStrings(QStringLiteral("RECORDING"), recording);
    QProcess attacker;
    attacker.setProcessChannelMode(QProcess::SeparateChannels);
    attackOver = false;
    FreezeProbe probe;
    attacker.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(LENMOSS_HOSTILE_CLIENT)} + attack);
    QVERIFY(attacker.waitForStarted(10000));
    // Waited for from the event loop: the window's thread stays free.
    QTRY_VERIFY2_WITH_TIMEOUT(attacker.state() == QProcess::NotRunning,
                              "the attack did not end within a minute", 60000);
    // And until the window has been given all the attack left for it.
    QTRY_VERIFY2_WITH_TIMEOUT(attackOver, "the attacker's last hand-over did not reach the window within 10 s", 10000);
    const qint64 late = probe.worstLateMs();
    const QByteArray output = attacker.readAllStandardOutput();
    const QMap<QString, QString> said = findings(output);
    qInfo("%s; the window was at most %lld ms late (%d probes)", output.simplified().constData(), late,
          probe.firings());
    QVERIFY2(attacker.exitCode() == 0, attacker.readAllStandardError().right(2000).constData());
    QCOMPARE(said.value(QStringLiteral("over")), QStringLiteral("taken"));
    QVERIFY2(late <= 50, qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(late + 20)));

    // What each attack met.
    if (attack[0] == QLatin1String("flood")) {
        QVERIFY2(said.value(QStringLiteral("endless_mb")).toInt() < 64, output.constData());
    } else if (attack[0] == QLatin1String("stall")) {
        const double held = said.value(QStringLiteral("held_s")).toDouble();
        QVERIFY2(held > 0.0 && held < InstanceChannel::clientDeadlineMs / 1000.0 + 3.0, output.constData());
    } else if (attack[0] == QLatin1String("uri")) {
        QCOMPARE(said.value(QStringLiteral("reply")), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QVERIFY2(said.value(QStringLiteral("seconds")).toDouble() < 2.0, output.constData());
    } else if (attack[0] == QLatin1String("handovers")) {
        QCOMPARE(said.value(QStringLiteral("answered")), QStringLiteral("1000"));
        QVERIFY2(said.value(QStringLiteral("seconds")).toDouble() < 10.0, output.constData());
    }
    // And a second start's hand-over is still taken, and opens its file.
    // (A recording of its own for each attack, known by its title.)
    static int attacks = 0;
    const QString name = QStringLiteral("lesson-%1.wav").arg(++attacks);
    const QString copy = QFileInfo(recording).dir().filePath(name);
    QVERIFY(QFile::copy(recording, copy));
    QElapsedTimer handedOver;
    handedOver.start();
    QCOMPARE(InstanceChannel::send({copy}), InstanceChannel::Sent::Delivered);
    QTRY_VERIFY_WITH_TIMEOUT(window->windowTitle().endsWith(name), 10000);
    qInfo("a recording handed over afterwards played within %lld ms", handedOver.elapsed());
}

LENMOSS_TEST_MAIN(tst_HostileClients)
#include "tst_hostileclients.moc"
