/*
 * Tests ButtonStrip and the ControlBar behind it by pressing, hovering and keying at fixed
 * coordinates, then checking signals, tooltips and painted pixels. Zone positions follow the
 * strip's width: the three groups sit at a sixth, a half and five sixths of it (l, m and r), and
 * the volume bar runs 50 pixels right of r. controlzones computes the same zones, volumes and knob
 * positions directly. Signals reach a list through record(), whose lambdas write wherever
 * `recorded` points, so a test points it at a local list before acting and clears it afterward.
 */
#include "buttonstrip.h"
#include "controlbar.h"
#include "controlzones.h"
#include "testmain.h"

#include <QDir>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using controlzones::Control;

class tst_ButtonStrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void press_data();
    void press();
    void volume();
    void keys_data();
    void keys();
    void dragAlongTheVolumeBar();
    void toolTips();
    void buttonsLieApartAtTheMinimumWidth();
    void resizeKeepsTheVolumeKnob_data();
    void resizeKeepsTheVolumeKnob();
    void painting();
    void controlBarGradient();

private:
    // Logs the strip's signals by name, in the order they come, into `recorded`.
    static void record(ButtonStrip& strip);
};

namespace {
// Target of record()'s lambdas; it must point at a live list whenever the strip may emit, and is
// null otherwise.
QStringList* recorded = nullptr;
}

void tst_ButtonStrip::initTestCase()
{
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR))); // the skin images are found from here
}

void tst_ButtonStrip::record(ButtonStrip& strip)
{
    // Builds a slot that logs a fixed name, for signals without arguments.
    const auto log = [](const char* name) { return [name] { recorded->append(QLatin1String(name)); }; };
    // Commands are logged through practice::commandName, so expected rows spell them as that
    // function returns them.
    connect(&strip, &ButtonStrip::commanded, &strip,
            [](practice::Command command) { recorded->append(QLatin1String(practice::commandName(command))); });
    // Volumes print through QString::arg, so a half shows as 0.5 and silence as 0.
    connect(&strip, &ButtonStrip::volumeChanged, &strip,
            [](double l, double r) { recorded->append(QStringLiteral("volumeChanged(%1,%2)").arg(l).arg(r)); });
    connect(&strip, &ButtonStrip::speedStep, &strip,
            [](int steps) { recorded->append(QStringLiteral("speedStep(%1)").arg(steps)); });
    connect(&strip, &ButtonStrip::speedMenu, &strip, log("speedMenu"));
}

namespace {

QStringList names(const char* spaced)
{
    // Splits a space-separated list; an empty string gives an empty list, meaning nothing may be
    // emitted.
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

void tst_ButtonStrip::press_data()
{
    // On a 600 x 24 strip: l = 100, m = 300, r = 500.
    QTest::addColumn<int>("width");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("emitted");
    const double l = 100;
    const double m = 300;
    const double r = 500;
    const int left = Qt::LeftButton;
    // l - 18 at mid-height is inside the play button, while at six pixels from the top (the next
    // row) the same x is outside its zone.
    QTest::newRow("play/pause") << 600 << QPointF(l - 18, 12) << left << names("PlayPause");
    QTest::newRow("play/pause, above its zone") << 600 << QPointF(l - 18, 6) << left << names("");
    // One press can emit two commands where zones overlap, in the order shown.
    QTest::newRow("stop and forward overlap") << 600 << QPointF(l + 22, 12) << left << names("CloseRecording Forward30");
    QTest::newRow("forward") << 600 << QPointF(l + 40, 17) << left << names("Forward30");
    QTest::newRow("backward") << 600 << QPointF(l - 50, 7) << left << names("Back30");
    QTest::newRow("loop from begin") << 600 << QPointF(m - 110, 0) << left << names("LoopToMarkIn");
    QTest::newRow("start sharp left") << 600 << QPointF(m - 70, 8) << left << names("MarkInEarlier");
    // Some spots only give a tooltip, because there the hover zone is wider than the press zone.
    QTest::newRow("start sharp left, hover only") << 600 << QPointF(m - 80, 8) << left << names("");
    QTest::newRow("start sharp left, open right edge") << 600 << QPointF(m - 66, 12) << left << names("");
    QTest::newRow("loop start") << 600 << QPointF(m - 50, 24) << left << names("MarkInHere");
    QTest::newRow("start sharp right") << 600 << QPointF(m - 20, 12) << left << names("MarkInLater");
    QTest::newRow("cancel loop") << 600 << QPointF(m + 12, 2) << left << names("ClearMarks");
    QTest::newRow("end sharp left") << 600 << QPointF(m + 54, 12) << left << names("MarkOutEarlier");
    QTest::newRow("end sharp left, hover only") << 600 << QPointF(m + 35, 12) << left << names("");
    QTest::newRow("loop end") << 600 << QPointF(m + 70, 12) << left << names("MarkOutHere");
    QTest::newRow("end sharp right") << 600 << QPointF(m + 100, 12) << left << names("MarkOutLater");
    QTest::newRow("loop to end") << 600 << QPointF(m + 130, 12) << left << names("LoopFromMarkOut");
    QTest::newRow("mute") << 600 << QPointF(r - 18, 12) << left << names("Mute");
    // r + 25 is the middle of the 50-pixel bar: (525 - 500) / 50 = 0.5, the same for both
    // channels.
    QTest::newRow("volume, middle of the bar") << 600 << QPointF(r + 25, 12) << left << names("volumeChanged(0.5,0.5)");
    QTest::newRow("volume, 4 pixels above the bar") << 600 << QPointF(r + 28, 8) << left << names("");
    QTest::newRow("editor") << 600 << QPointF(600 - 18, 12) << left << names("ToggleEditor");
    // Only the left button presses a control.
    QTest::newRow("right button") << 600 << QPointF(l - 18, 12) << int(Qt::RightButton) << names("");
    QTest::newRow("between the groups") << 600 << QPointF(l + 62, 12) << left << names("");
    // Narrower than about 522 pixels the groups overlap: l = 66.67, m = 200.
    QTest::newRow("narrow: forward and loop from begin") << 400 << QPointF(95, 12) << left
                                                         << names("Forward30 LoopToMarkIn");
}

void tst_ButtonStrip::press()
{
    QFETCH(int, width);
    QFETCH(QPointF, at);
    QFETCH(int, button);
    QFETCH(QStringList, emitted);
    ButtonStrip strip;
    strip.resize(width, 24);
    QStringList got;
    recorded = &got;
    record(strip);
    // The press goes to the integer point nearest at; no release follows, so these controls act on
    // the press alone.
    QTest::mousePress(&strip, static_cast<Qt::MouseButton>(button), {}, at.toPoint());
    // Cleared right after the press, so record()'s lambdas don't write to got once the check
    // begins.
    recorded = nullptr;
    QCOMPARE(got, emitted);
}

void tst_ButtonStrip::volume()
{
    ButtonStrip strip;
    strip.resize(640, 24);
    // Start of the volume bar, 533.33 pixels on a 640-wide strip.
    const double r = 5 * 640.0 / 6;
    QSignalSpy volume(&strip, &ButtonStrip::volumeChanged);
    // The silence button's command, run as the window runs it.
    connect(&strip, &ButtonStrip::commanded, &strip, [&strip](practice::Command command) {
        if (command == practice::Command::Mute)
            strip.toggleMute();
    });
    // Worked: (536 - 533.33) / 50 ≈ 0.053, and the knob moves to the pressed x.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(static_cast<int>(r) + 3, 12)); // x = 536
    QCOMPARE(volume.count(), 1);
    QCOMPARE(volume.last().at(0).toDouble(), (536 - r) / 50);
    QCOMPARE(strip.volumeKnob(), 536.0);
    // Mute leaves the knob where it is.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(static_cast<int>(r) - 18, 12));
    // The 0 comes from the Mute command, which the lambda above turns into toggleMute.
    QCOMPARE(volume.last().at(0).toDouble(), 0.0);
    QCOMPARE(strip.volumeKnob(), 536.0);
    // The bar covers the whole range: silent at its start, full at its
    // end, and held there across the rest of the press zone.
    QCOMPARE(controlzones::volumeAt(r, 640), 0.0);
    QCOMPARE(controlzones::volumeAt(r + 50, 640), 1.0);
    // Outside the bar the value is clamped: 3 pixels before it stays 0, and 3 past its end stays
    // 1.
    QCOMPARE(controlzones::volumeAt(r - 3, 640), 0.0);
    QCOMPARE(controlzones::volumeAt(r + 53, 640), 1.0);
    // x = 585, two pixels past the bar's end, still gives full volume.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(static_cast<int>(r) + 52, 12));
    QCOMPARE(volume.last().at(0).toDouble(), 1.0);
}

void tst_ButtonStrip::keys_data()
{
    // The keys on the control Tab reached, on a 600-pixel strip whose
    // volume knob stands at a half.
    QTest::addColumn<int>("control"); // a controlzones::Control
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("emitted");
    const auto row = [](const char* name, Control control, QList<int> keys, const char* emitted) {
        QTest::newRow(name) << int(control) << keys << names(emitted);
    };
    row("Space plays", Control::PlayPause, {Qt::Key_Space}, "PlayPause");
    row("Return sets the loop's start", Control::MarkInHere, {Qt::Key_Return}, "MarkInHere");
    row("the keypad's Enter", Control::MarkOutLater, {Qt::Key_Enter}, "MarkOutLater");
    row("the editor button", Control::Editor, {Qt::Key_Space}, "ToggleEditor");
    row("Up on the volume", Control::Volume, {Qt::Key_Up}, "volumeChanged(0.6,0.6)");
    // From a half, each Down takes 0.1 off: 0.4, then 0.3.
    row("Down twice on the volume", Control::Volume, {Qt::Key_Down, Qt::Key_Down}, "volumeChanged(0.4,0.4) volumeChanged(0.3,0.3)");
    row("Space on the volume silences it", Control::Volume, {Qt::Key_Space}, "volumeChanged(0,0)");
    row("the silence button, twice", Control::Mute, {Qt::Key_Space, Qt::Key_Space}, "Mute Mute");
    // Silencing leaves the knob at a half, so Right after Space gives 0.6, not 0.1.
    row("silenced, then louder: heard again", Control::Volume, {Qt::Key_Space, Qt::Key_Right},
        "volumeChanged(0,0) volumeChanged(0.6,0.6)");
    row("Up and Left on the speed", Control::Speed, {Qt::Key_Up, Qt::Key_Left}, "speedStep(1) speedStep(-1)");
    row("Space on the speed opens its menu", Control::Speed, {Qt::Key_Space}, "speedMenu");
    row("arrows on a button are the player's", Control::Forward30, {Qt::Key_Left, Qt::Key_Up}, "");
    row("letters are the player's", Control::CloseRecording, {Qt::Key_A}, "");
}

void tst_ButtonStrip::keys()
{
    QFETCH(int, control);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, emitted);
    // In a window whose line edit has the keyboard first.
    QWidget window;
    auto* before = new QLineEdit(&window);
    ButtonStrip& strip = *new ButtonStrip(&window);
    // Placed below the line edit, which takes the keyboard first when the window shows.
    strip.setGeometry(0, 30, 600, 24);
    window.resize(600, 60);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), before);
    // x = 525 is the bar's middle on a 600-pixel strip, so the knob and volume stand at a half, as
    // the rows assume.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(5 * 600 / 6 + 25, 12)); // the knob at a half
    QCOMPARE(QApplication::focusWidget(), before); // a click gives the strip no keyboard focus
    strip.setFocus(Qt::TabFocusReason);
    // Focus given as by Tab lands on the speed control first.
    QCOMPARE(strip.focusedControl(), std::optional(Control::Speed));
    // Tabs forward at most 17 times, until the row's control has the keyboard.
    for (int i = 0; i < 17 && strip.focusedControl() != static_cast<Control>(control); ++i)
        QTest::keyClick(&strip, Qt::Key_Tab);
    QCOMPARE(strip.focusedControl(), std::optional(static_cast<Control>(control)));
    QVERIFY(strip.hasFocus());
    QStringList got;
    recorded = &got;
    record(strip);
    QStringList ignored;
    for (int key : keys) {
        // Sent straight to the strip rather than through keyClick, so each event's accepted flag
        // can be read. A row that emits nothing needs at least one key left for the player, and a
        // row that emits needs every key taken.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &press);
        if (!press.isAccepted())
            ignored << QKeySequence(key).toString();
    }
    recorded = nullptr;
    QCOMPARE(got, emitted);
    // What the control does not take goes on to the player.
    QCOMPARE(ignored.isEmpty(), !emitted.isEmpty());
}

void tst_ButtonStrip::dragAlongTheVolumeBar()
{
    ButtonStrip strip;
    strip.resize(640, 24);
    QSignalSpy volume(&strip, &ButtonStrip::volumeChanged);
    // A move with the left button held at y = 13 on the bar sets the volume just as a press does:
    // the knob goes to 560, about 0.53.
    QMouseEvent onBar(QEvent::MouseMove, QPointF(560, 13), QPointF(560, 13), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&strip, &onBar);
    QCOMPARE(volume.count(), 1);
    QCOMPARE(strip.volumeKnob(), 560.0);
    // At y = 17 the pointer is off the bar, and the next move has no button held, so neither
    // changes the volume or the knob.
    QMouseEvent offBar(QEvent::MouseMove, QPointF(570, 17), QPointF(570, 17), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&strip, &offBar);
    QMouseEvent noButton(QEvent::MouseMove, QPointF(570, 12), QPointF(570, 12), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&strip, &noButton);
    QCOMPARE(volume.count(), 1);
    QCOMPARE(strip.volumeKnob(), 560.0);
}

void tst_ButtonStrip::toolTips()
{
    ButtonStrip strip;
    strip.resize(640, 24);
    // Tooltips follow hover moves with no button held; the lambda returns the strip's tooltip
    // after each move.
    const auto hover = [&](QPointF p) {
        QMouseEvent move(QEvent::MouseMove, p, p, Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&strip, &move);
        return strip.toolTip();
    };
    // Each tip names the button and the key that does the same.
    QCOMPARE(hover({320 - 80, 8}), QStringLiteral("Move loop start earlier (F1)"));
    QCOMPARE(hover({320 - 50, 8}), QStringLiteral("Set loop start (F7)"));
    QCOMPARE(hover({320 + 100, 8}), QStringLiteral("Move loop end later (F4)"));
    QCOMPARE(hover({320 + 12, 1}), QStringLiteral("Cancel loop"));
    QCOMPARE(hover({5 * 640.0 / 6 + 10, 12}), QStringLiteral("Volume"));
    // Nowhere: the last text stays.
    QCOMPARE(hover({250.0 + 1000, 12}), QStringLiteral("Volume"));
    QCOMPARE(hover({640 / 6.0 - 18, 2}), QStringLiteral("Play / pause (Space, F5)"));
}

void tst_ButtonStrip::buttonsLieApartAtTheMinimumWidth()
{
    // Counts pairs of zones whose hover ranges overlap as open intervals, so ranges that only
    // touch don't count.
    const auto overlapping = [](double width) {
        const QVector<controlzones::Zone> all = controlzones::zones(width, 24);
        int pairs = 0;
        for (int i = 0; i < all.size(); ++i) {
            for (int j = i + 1; j < all.size(); ++j) {
                const controlzones::Range& a = all[i].hoverX;
                const controlzones::Range& b = all[j].hoverX;
                pairs += a.low < b.high && b.low < a.high;
            }
        }
        return pairs;
    };
    // Stop and forward share a few pixels at any width; no other group
    // runs into its neighbour down to the minimum width.
    const int designed = overlapping(2000);
    QCOMPARE(designed, 1);
    QCOMPARE(overlapping(controlzones::minimumWidth), designed);
    QVERIFY(overlapping(400) > designed); // the reason for the minimum
}

void tst_ButtonStrip::resizeKeepsTheVolumeKnob_data()
{
    QTest::addColumn<double>("knob");
    QTest::addColumn<int>("oldWidth");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<double>("expected");
    // An old width of -1 means the knob was never placed, so it goes to the bar's middle, 533.33 +
    // 25, stored as 558.
    QTest::newRow("first resize puts it mid-bar") << 25.0 << -1 << 640 << 558.0;
    // The knob keeps its distance from the bar's start: 558 - 533.33 = 24.67, which added to the
    // new start of 1066.67 gives 1091 as a whole pixel.
    QTest::newRow("wider") << 558.0 << 640 << 1280 << 1091.0;
    // Narrowing works the same way: 26.67 past the new start of 416.67 gives 443.
    QTest::newRow("narrower") << 560.0 << 640 << 500 << 443.0;
}

void tst_ButtonStrip::resizeKeepsTheVolumeKnob()
{
    QFETCH(double, knob);
    QFETCH(int, oldWidth);
    QFETCH(int, newWidth);
    QFETCH(double, expected);
    QCOMPARE(controlzones::volumeKnobAfterResize(knob, oldWidth, newWidth), expected);
}

void tst_ButtonStrip::painting()
{
    ButtonStrip strip;
    strip.resize(640, 24);
    strip.show(); // the first resize sets the knob
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QCOMPARE(strip.volumeKnob(), 558.0);
    const QImage image = strip.grab().toImage();
    // 533, the integer start of the volume bar on this strip.
    const int c = 5 * 640 / 6;
    // The gradient, dark at the top, lighter at the bottom.
    const QColor top = image.pixelColor(300, 0);
    QVERIFY2(qAbs(top.red() - 8) <= 3 && qAbs(top.green() - 56) <= 3 && qAbs(top.blue() - 81) <= 3, qPrintable(top.name()));
    QVERIFY(image.pixelColor(300, 23).blue() > 160);
    // The volume bar is grey, its knob a yellow square.
    QCOMPARE(image.pixelColor(c + 45, 12).rgb(), QColor(Qt::gray).rgb());
    QCOMPARE(image.pixelColor(558, 12).rgb(), QColor(Qt::yellow).rgb());
    // The knob square doesn't reach four pixels above the bar's line.
    QCOMPARE(image.pixelColor(558, 8).rgb() == QColor(Qt::yellow).rgb(), false);
    // The images: the stop square at (a, 7) is light in its middle, the
    // strip is not; the editor page at the right edge.
    const int a = 640 / 6;
    QVERIFY(qGray(image.pixel(a + 12, 12)) > 220);
    QVERIFY(qGray(image.pixel(a + 2, 12)) < 120);
    QVERIFY(qGray(image.pixel(640 - 30 + 8, 12)) > 220);

    // Playing: the play image turns into pause, whose middle is dark.
    QVERIFY(qGray(image.pixel(a - 30 + 10, 5 + 7)) > 200); // inside the triangle
    // Switches the play image to pause, so a pixel beside the one checked light above must now be
    // dark.
    strip.playIcon(true);
    const QImage playing = strip.grab().toImage();
    QVERIFY(qGray(playing.pixel(a - 30 + 12, 5 + 7)) < 120); // between the two bars
}

void tst_ButtonStrip::controlBarGradient()
{
    // The bar behind the strip: black at the top to blue at the bottom.
    ControlBar bar;
    // Resized to 50 high, the bar keeps that height, which the bottom-row check at y = 49 relies
    // on.
    bar.resize(640, 50);
    QCOMPARE(bar.height(), 50);
    const QImage image = bar.grab().toImage();
    QVERIFY(image.pixelColor(320, 0).blue() <= 4);
    const QColor bottom = image.pixelColor(320, 49);
    QVERIFY2(qAbs(bottom.red() - 19) <= 3 && qAbs(bottom.green() - 126) <= 4 && qAbs(bottom.blue() - 182) <= 4,
             qPrintable(bottom.name()));
    // Halfway down, the blue is about half of the bottom's, as a straight gradient from black
    // gives.
    const QColor middle = image.pixelColor(320, 25);
    QVERIFY2(qAbs(middle.blue() - 91) <= 4, qPrintable(middle.name()));
}

LENMOSS_TEST_MAIN(tst_ButtonStrip)
#include "tst_buttonstrip.moc"
