/*
 * Checks the player and its editor the way a screen reader sees them. A Python script, started as
 * a child process with this process's id, walks this program's accessible objects over AT-SPI and
 * prints one JSON object per line; walk() turns these into Nodes that find() and describe() query.
 * initTestCase skips the whole case unless OpenGL and a Python AT-SPI client with a session bus
 * are present, and then writes a three-second tone recording with two subtitle cues. Each slot
 * gets a fresh window from init and may open and start that lesson, and cleanup drops the window
 * before the next slot.
 */
#include "mediatime.h"
#include "testmain.h"
#include "playerwindow.h"
#include "freshplayer.h"

#include "buttonstrip.h"
#include "controlzones.h"
#include "checkpane.h"
#include "lessonstore.h"
#include "media.h"
#include "segmentslider.h"
#include "testmedia.h"
#include "textedit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// The player and the editor as a screen reader finds them: their windows
// walked through AT-SPI (the accessibility bus of the session the test runs
// in) by a client of its own, as Orca walks them.
class tst_Accessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void idleScreenIsItsOpenButton();
    void everyControlIsNamed();
    void stripControlsTellTheirValuesAndFocus();
    void notesAreReadOut();

private:
    // One accessible object as the walker reported it; fields missing from the JSON stay at their
    // defaults.
    struct Node {
        QStringList path; // the names (or roles) of its ancestors
        QString role;
        QString name;
        QString description;
        bool showing = false;
        bool focused = false;
        bool checked = false;
        // Set only when the object reported a value key at all, since a missing value reads as 0
        // just like a real zero.
        bool hasValue = false;
        double value = 0, minimum = 0, maximum = 0;
    };
    // Every object of this program as AT-SPI has it; empty, with `why`, when
    // the walk failed.
    QVector<Node> walk(QString* why);
    // The node of `role` named `name` (showing, unless `hiddenToo`), or null.
    static const Node* find(const QVector<Node>& nodes, const QString& role, const QString& name,
                            bool hiddenToo = false);
    // Role, quoted name and ancestor path joined with " > ", for failure messages.
    static QString describe(const Node& node);
    // Opens the lesson and waits until it plays; on false, why says which step failed.
    bool open(QString* why);

    TestMedia media;
    QString lesson;
    // Replaced by init for every slot and reset in cleanup, so no window state carries over
    // between tests.
    std::unique_ptr<PlayerWindow> window;
};

namespace {

// Path of the Python client script, set when the tests are built.
const QString walker = QStringLiteral(LENMOSS_ATSPI_WALKER);

// Returns an empty string when AT-SPI can be used, else the reason to skip: first that the gi
// binding imports with Atspi 2.0, then that a session bus address is set.
QString missingAtspi()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0')")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return QStringLiteral("no AT-SPI client for Python (python3-gi, gir1.2-atspi-2.0)");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QStringLiteral("no session bus for the accessibility bus (run under dbus-run-session)");
    return {};
}

} // namespace

void tst_Accessibility::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    LENMOSS_REQUIRE(missingAtspi());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    // Test mode points QStandardPaths' writable locations at test-only folders for the rest of the
    // run.
    QStandardPaths::setTestModeEnabled(true);
    media.write(QStringLiteral("lesson.srt"), "1\n00:00:00,500 --> 00:00:01,200\nOne.\n\n"
                                              "2\n00:00:01,600 --> 00:00:02,400\nTwo.\n\n");
    // Three seconds long, which is the length the waveform's maximum is checked against in
    // stripControlsTellTheirValuesAndFocus.
    lesson = media.make(QStringLiteral("lesson.wav"), TestMedia::steppedTones(3.0), {});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
}

void tst_Accessibility::init()
{
    window = freshPlayer();
    window->activateWindow();
    // The focus checks need an active window; the idle test expects the Open button to hold the
    // keyboard.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void tst_Accessibility::cleanup()
{
    if (window && window->editor)
        window->editor->findChild<QTextEdit*>()->document()->setModified(false);
    window.reset();
}

bool tst_Accessibility::open(QString* why)
{
    if (!window->openFile(lesson)) {
        *why = QStringLiteral("the lesson did not open");
        return false;
    }
    // Waiting for the position to pass the start shows that playback began, so the strip shows
    // Pause rather than Play.
    if (!QTest::qWaitFor([this] { return window->media->currentPosition() > window->media->startPosition(); },
                         10000)) {
        *why = QStringLiteral("the lesson did not play");
        return false;
    }
    return true;
}

QVector<tst_Accessibility::Node> tst_Accessibility::walk(QString* why)
{
    // The walker asks this process over the bus: the event loop runs
    // meanwhile, for its answers.
    QProcess client;
    // The pid tells the walker which program's objects to report.
    client.start(QStringLiteral("/usr/bin/python3"),
                 {walker, QStringLiteral("walk"), QString::number(QCoreApplication::applicationPid())});
    // qWaitFor keeps the event loop turning while it polls, which the walker's questions need; on
    // a timeout the child is killed and reaped before returning.
    if (!QTest::qWaitFor([&client] { return client.state() == QProcess::NotRunning; }, 60000)) {
        client.kill();
        client.waitForFinished(5000);
        *why = QStringLiteral("the walk took over a minute");
        return {};
    }
    // A crash or a non-zero exit fails the walk, with the script's stderr as the reason.
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        *why = QStringLiteral("the walk failed: ") + QString::fromUtf8(client.readAllStandardError());
        return {};
    }
    QVector<Node> nodes;
    // Lines that are not JSON objects, such as the empty piece after the final newline, parse to
    // an empty object and are skipped.
    for (const QByteArray& line : client.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        Node node;
        for (const auto& part : o.value(QStringLiteral("path")).toArray())
            node.path << part.toString();
        node.role = o.value(QStringLiteral("role")).toString();
        node.name = o.value(QStringLiteral("name")).toString();
        node.description = o.value(QStringLiteral("description")).toString();
        node.showing = o.value(QStringLiteral("showing")).toBool();
        node.focused = o.value(QStringLiteral("focused")).toBool();
        node.checked = o.value(QStringLiteral("checked")).toBool();
        node.hasValue = o.contains(QStringLiteral("value"));
        node.value = o.value(QStringLiteral("value")).toDouble();
        node.minimum = o.value(QStringLiteral("minimum")).toDouble();
        node.maximum = o.value(QStringLiteral("maximum")).toDouble();
        nodes.append(node);
    }
    // Callers test only for an empty result, so a walk that ran but listed nothing still needs a
    // reason.
    if (nodes.isEmpty())
        *why = QStringLiteral("the walk found nothing");
    return nodes;
}

// Returns the first match in the walker's order as a pointer into nodes, so it is valid only while
// that vector lives.
const tst_Accessibility::Node* tst_Accessibility::find(const QVector<Node>& nodes, const QString& role,
                                                       const QString& name, bool hiddenToo)
{
    for (const Node& node : nodes) {
        if ((node.showing || hiddenToo) && node.role == role && node.name == name)
            return &node;
    }
    return nullptr;
}

QString tst_Accessibility::describe(const Node& node)
{
    return QStringLiteral("%1 \"%2\" in %3").arg(node.role, node.name, node.path.join(QStringLiteral(" > ")));
}

void tst_Accessibility::idleScreenIsItsOpenButton()
{
    QString why;
    const QVector<Node> nodes = walk(&why);
    QVERIFY2(!nodes.isEmpty(), qPrintable(why));
    // The name must match exactly, ellipsis character included.
    const Node* button = find(nodes, QStringLiteral("push button"), QStringLiteral("Open a Recording…"));
    QVERIFY(button);
    QVERIFY(button->focused); // it has the keyboard, as the learner starts
    QVERIFY(button->description.contains(QStringLiteral("Ctrl+O")));
}

void tst_Accessibility::everyControlIsNamed()
{
    QString why;
    QVERIFY2(open(&why), qPrintable(why));
    // Both windows up, the check pane too.
    window->showEditorForTyping();
    QTRY_VERIFY(window->editor->isVisible());
    window->editor->checkDictation();
    QTRY_VERIFY(window->editor->findChild<checking::CheckPane*>()->isVisible());
    const QVector<Node> nodes = walk(&why);
    QVERIFY2(!nodes.isEmpty(), qPrintable(why));

    // Nothing a learner can reach is without a name. (Containers, menus
    // and separators are read by what they hold.)
    static const QSet<QString> controls{
        QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
        QStringLiteral("radio button"), QStringLiteral("combo box"),   QStringLiteral("slider"),
        QStringLiteral("spin button"), QStringLiteral("text"),         QStringLiteral("entry"),
        QStringLiteral("menu item"),   QStringLiteral("page tab"),     QStringLiteral("link"),
        QStringLiteral("chart"),       QStringLiteral("label"),        QStringLiteral("filler"),
        QStringLiteral("alert"),       QStringLiteral("image"),        QStringLiteral("canvas"),
    };
    QStringList unnamed;
    for (const Node& node : nodes) {
        // Only showing objects of the listed roles count, and a name made only of spaces counts as
        // none.
        if (node.showing && controls.contains(node.role) && node.name.trimmed().isEmpty())
            unnamed << describe(node);
    }
    // Qt's own boxes that only hold the controls named above.
    unnamed.erase(std::remove_if(unnamed.begin(), unnamed.end(),
                                 [](const QString& d) { return d.startsWith(QLatin1String("filler \"\"")); }),
                  unnamed.end());
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed:\n  ") + unnamed.join(QStringLiteral("\n  "))));

    // The player's own controls, with their roles.
    const QVector<std::pair<QString, QString>> expected{
        {QStringLiteral("tool bar"), QStringLiteral("Player Controls")},
        {QStringLiteral("push button"), QStringLiteral("Pause")}, // playing: Pause, not Play
        {QStringLiteral("push button"), QStringLiteral("Close the Recording")},
        {QStringLiteral("push button"), QStringLiteral("Back 30 Seconds")},
        {QStringLiteral("push button"), QStringLiteral("Start of the Loop Here")},
        {QStringLiteral("push button"), QStringLiteral("End a Little Later")},
        {QStringLiteral("push button"), QStringLiteral("Cancel the Loop")},
        {QStringLiteral("push button"), QStringLiteral("Editor")},
        {QStringLiteral("check box"), QStringLiteral("Silence")},
        {QStringLiteral("slider"), QStringLiteral("Volume")},
        {QStringLiteral("slider"), QStringLiteral("Speed")},
        {QStringLiteral("slider"), QStringLiteral("Position")},
        {QStringLiteral("chart"), QStringLiteral("Waveform")},
        // The editor's.
        {QStringLiteral("text"), QStringLiteral("Transcript")},
        {QStringLiteral("combo box"), QStringLiteral("Paragraph Style")},
        {QStringLiteral("combo box"), QStringLiteral("Font")},
        {QStringLiteral("combo box"), QStringLiteral("Font Size")},
        {QStringLiteral("combo box"), QStringLiteral("Spelling Dictionary")},
        {QStringLiteral("push button"), QStringLiteral("Spell Check")},
        {QStringLiteral("push button"), QStringLiteral("Look Up the Pronunciation")},
        {QStringLiteral("push button"), QStringLiteral("Lesson Results…")},
        {QStringLiteral("menu item"), QStringLiteral("Check")},
        {QStringLiteral("menu item"), QStringLiteral("Player")},
    };
    // (A narrow editor's bar keeps some behind its "More Tools" button.)
    QStringList missing;
    for (const auto& [role, name] : expected) {
        if (!find(nodes, role, name, true))
            missing << role + QStringLiteral(" \"") + name + QLatin1Char('"');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not found: ") + missing.join(QStringLiteral(", "))));
    // The strip holds all seventeen.
    int inStrip = 0;
    // A node's last path entry is its parent's name, so this counts the strip's direct children;
    // 17 is also the number of Tabs the button-strip key test allows for.
    for (const Node& node : nodes)
        inStrip += !node.path.isEmpty() && node.path.last() == QStringLiteral("Player Controls");
    QCOMPARE(inStrip, 17);
}

void tst_Accessibility::stripControlsTellTheirValuesAndFocus()
{
    QString why;
    QVERIFY2(open(&why), qPrintable(why));
    ButtonStrip* strip = window->buttonStrip;
    strip->stepVolume(2); // 0.5 -> 0.7
    // Checked below as 0.7 on the 0.5 to 1.5 scale.
    window->setSpeed(0.7);
    // One second in, so the position comes out above zero.
    window->media->seekSeconds(1.0);
    // The keyboard on the strip's second control (Tab from the position bar).
    window->segmentSlider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QCOMPARE(strip->focusedControl(), std::optional(controlzones::Control::Back30));
    // Silenced after focus is placed, so the walk sees Silence checked while focus stays on Back
    // 30 Seconds.
    strip->toggleMute();
    const QVector<Node> nodes = walk(&why);
    QVERIFY2(!nodes.isEmpty(), qPrintable(why));

    const Node* volume = find(nodes, QStringLiteral("slider"), QStringLiteral("Volume"));
    QVERIFY(volume && volume->hasValue);
    // The Volume slider reports on a 0 to 100 scale, whereas the strip's volumeChanged signal uses
    // 0 to 1.
    QCOMPARE(volume->value, 0.0); // silenced
    QCOMPARE(volume->maximum, 100.0);
    const Node* silence = find(nodes, QStringLiteral("check box"), QStringLiteral("Silence"));
    QVERIFY(silence && silence->checked);
    const Node* speed = find(nodes, QStringLiteral("slider"), QStringLiteral("Speed"));
    QVERIFY(speed && speed->hasValue);
    // Speed is reported as the raw factor, not as a percentage.
    QCOMPARE(speed->value, 0.7);
    QCOMPARE(speed->minimum, 0.5);
    QCOMPARE(speed->maximum, 1.5);
    const Node* position = find(nodes, QStringLiteral("slider"), QStringLiteral("Position"));
    QVERIFY(position && position->hasValue);
    // Position is only bounded, since playback keeps moving it between the seek and the walk.
    QVERIFY2(position->value > 0 && position->value <= 100, qPrintable(QString::number(position->value)));
    const Node* waveform = find(nodes, QStringLiteral("chart"), QStringLiteral("Waveform"));
    QVERIFY(waveform && waveform->hasValue);
    QCOMPARE(waveform->maximum, 3.0); // seconds of the recording
    QVERIFY(waveform->value >= 0 && waveform->value <= 3.0);
    // The focus is the control's, not the strip's.
    QStringList focused;
    for (const Node& node : nodes) {
        if (node.focused)
            focused << describe(node);
    }
    const Node* back = find(nodes, QStringLiteral("push button"), QStringLiteral("Back 30 Seconds"));
    QVERIFY(back && back->focused);
    // Exactly one focused object, so the strip itself must not also claim focus.
    QVERIFY2(focused.size() == 1, qPrintable(focused.join(QStringLiteral("; "))));
}

void tst_Accessibility::notesAreReadOut()
{
    // A note over the picture is an alert: a screen reader reads it as it
    // shows, and a second note while the first is up is read too.
    QString why;
    QVERIFY2(open(&why), qPrintable(why));
    // Each note gets its own listener, started before the note first shows.
    for (const QString& note : {QStringLiteral("End of the lesson"), QStringLiteral("Continuing where you left off")}) {
        QProcess listener;
        // In listen mode the script prints "listening" once it has registered, then the JSON of
        // the alert it heard, and exits.
        listener.start(QStringLiteral("/usr/bin/python3"),
                       {walker, QStringLiteral("listen"), QString::number(QCoreApplication::applicationPid())});
        QVERIFY2(QTest::qWaitFor(
                     [&listener] {
                         // Stops waiting if the script exits early too, so the check below fails
                         // at once instead of after 30 seconds.
                         return listener.canReadLine() || listener.state() == QProcess::NotRunning;
                     },
                     30000),
                 "the listener never started");
        QCOMPARE(listener.readLine().trimmed(), QByteArray("listening"));
        // The program learns of a new listener from the bus a moment after
        // it has registered: the note is shown anew until it is heard (each
        // showing is one a screen reader would read).
        QTimer again;
        connect(&again, &QTimer::timeout, this, [this, note] { window->showNotice(note); });
        again.start(300);
        window->showNotice(note);
        QVERIFY2(QTest::qWaitFor([&listener] { return listener.state() == QProcess::NotRunning; }, 30000),
                 "the listener never ended");
        // Stopped before the next note, whose own timer takes over.
        again.stop();
        // All of stdout after the "listening" line is read as one object.
        const QJsonObject heard = QJsonDocument::fromJson(listener.readAllStandardOutput().trimmed()).object();
        QCOMPARE(heard.value(QStringLiteral("role")).toString(), QStringLiteral("alert"));
        QCOMPARE(heard.value(QStringLiteral("name")).toString(), note);
    }
}

LENMOSS_TEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
