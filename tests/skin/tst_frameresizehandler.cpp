/*
 * Drives a skinned QMainWindow with synthetic pointer and key events, and with the real X pointer
 * where it is available, to check the frame resize handler. It checks which cursor shape each spot
 * of the frame shows, how presses and drags move or resize the window, and when the handler stays
 * out of the way. Each test builds a fresh Skinned fixture. The fixture writes an SVG template
 * with a chosen border width into a skin folder before it creates the SkinFrame and starts it. The
 * test then waits for the window to be exposed before sending input. Expected geometries are
 * worked out from the fixed start of 400 x 300 at (100, 100).
 */
#include "skinframe.h"
#include "frameresizehandler.h"
#include "skinfixture.h"
#include "testmain.h"

#include <QAction>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

// A 400 x 300 skinned window at (100, 100) with a plain central widget
// holding a push button in its top-left corner.
struct Skinned
{
    // The order matters here: the folder already exists and the template is written before the
    // SkinFrame is made and started, so startSkinning reads a template with this border. The
    // border sets the edge range of the resize zones; for example, 12 gives 6, as the ResizeZones
    // tests show.
    explicit Skinned(double border = 8)
    {
        TemplateSizes sizes;
        sizes.border = border;
        folder.write(QStringLiteral("template.svg"), makeTemplate(sizes));
        auto* central = new QWidget(&window);
        button = new QPushButton(QStringLiteral("Button"), central);
        button->setGeometry(10, 10, 100, 30);
        window.setCentralWidget(central);
        window.resize(400, 300);
        window.move(100, 100);
        skin = std::make_unique<SkinFrame>(&window);
        skin->startSkinning();
    }
    // Destroys the SkinFrame, which was given the window, before the window itself, whatever order
    // the members are declared in.
    ~Skinned() { skin.reset(); }

    QWindow* handle() { return window.windowHandle(); }
    // The pointer to a place on the screen, with the buttons held as they are.
    void pointerTo(QPoint global) { QTest::mouseMove(handle(), global - window.geometry().topLeft()); }
    // Presses at a window-local point, then moves the pointer in steps equal parts of delta away
    // from the global start, and releases at start + delta. Each move is converted back to
    // window-local against the current geometry, because the window moves or resizes under the
    // pointer during the drag.
    void drag(QPoint press, QPoint delta, int steps = 4)
    {
        const QPoint start = window.mapToGlobal(press);
        QTest::mousePress(handle(), Qt::LeftButton, {}, press);
        for (int i = 1; i <= steps; ++i)
            pointerTo(start + delta * i / steps);
        // The release point uses the geometry after the last move, not the geometry at the press.
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, start + delta - window.geometry().topLeft());
    }

    // Declared first, so the skin folder exists before the window and the SkinFrame that read it,
    // and is destroyed after them.
    SkinFolder folder;
    QMainWindow window;
    QPushButton* button = nullptr;
    std::unique_ptr<SkinFrame> skin;
};

class tst_FrameResizeHandler : public QObject
{
    Q_OBJECT

private slots:
    void cursorFollowsZones_data();
    void cursorFollowsZones();
    void drags_data();
    void drags();
    void childrenThatTakePresses();
    void dormantWhileMaximized();
    void shortcutsWaitForTheDragToEnd();
    void activateOnLeftPressOnly();
    void dragWithTheXPointer();
};

void tst_FrameResizeHandler::cursorFollowsZones_data()
{
    QTest::addColumn<double>("border");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Qt::CursorShape>("shape");

    // Positions are window-local in the 400 x 300 window. With border 8 the edge range is the
    // whole border, so y 5 is still the top zone, while y 10 is in the title bar and keeps the
    // arrow.
    QTest::newRow("top-left") << 8.0 << QPoint(2, 2) << Qt::SizeFDiagCursor;
    QTest::newRow("bottom-right") << 8.0 << QPoint(398, 298) << Qt::SizeFDiagCursor;
    QTest::newRow("bottom-left") << 8.0 << QPoint(2, 298) << Qt::SizeBDiagCursor;
    QTest::newRow("top-right") << 8.0 << QPoint(398, 2) << Qt::SizeBDiagCursor;
    QTest::newRow("top, 5 below the edge") << 8.0 << QPoint(200, 5) << Qt::SizeVerCursor;
    QTest::newRow("title bar, 10 below the edge") << 8.0 << QPoint(200, 10) << Qt::ArrowCursor;
    // Moves with no button held reach the window only over its frame: the
    // central widget keeps them.
    QTest::newRow("bottom") << 8.0 << QPoint(200, 296) << Qt::SizeVerCursor;
    QTest::newRow("left") << 8.0 << QPoint(7, 150) << Qt::SizeHorCursor;
    QTest::newRow("right") << 8.0 << QPoint(392, 150) << Qt::SizeHorCursor;
    // A 12-pixel border gives an edge range of 6. So x 6 still resizes, while x 8 is inside the
    // border but past the range and only moves.
    QTest::newRow("12-pixel border: half of it") << 12.0 << QPoint(6, 150) << Qt::SizeHorCursor;
    QTest::newRow("12-pixel border: the inner half moves") << 12.0 << QPoint(8, 150) << Qt::ArrowCursor;
}

void tst_FrameResizeHandler::cursorFollowsZones()
{
    QFETCH(double, border);
    QFETCH(QPoint, pos);
    // A fixture per row, so each border width gets its own template.
    Skinned s(border);
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QTest::mouseMove(s.handle(), pos);
    QFETCH(Qt::CursorShape, shape);
    QCOMPARE(s.window.cursor().shape(), shape);
    // The window's children keep the plain arrow wherever the window's changes.
    QCOMPARE(s.window.centralWidget()->cursor().shape(), Qt::ArrowCursor);
}

void tst_FrameResizeHandler::drags_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("result");

    // From 400 x 300 at (100, 100); minimum 144 x 36 from the template.
    QTest::newRow("move by the title bar") << QPoint(200, 15) << QPoint(50, 30) << QRect(150, 130, 400, 300);
    // The press lands on the central widget away from the button, and the whole window still moves
    // by the delta: (100, 100) + (-40, 20) = (60, 120).
    QTest::newRow("move by the bar behind the button") << QPoint(250, 150) << QPoint(-40, 20)
                                                       << QRect(60, 120, 400, 300);
    // Top edge: the top moves down 40 while the bottom stays at 399, so the height shrinks from
    // 300 to 260.
    QTest::newRow("top, 5 below the edge") << QPoint(200, 5) << QPoint(0, 40) << QRect(100, 140, 400, 260);
    // The top-left corner follows the pointer by (30, 20) while the bottom-right corner stays at
    // (499, 399), which gives 370 x 280 at (130, 120).
    QTest::newRow("top-left") << QPoint(2, 2) << QPoint(30, 20) << QRect(130, 120, 370, 280);
    QTest::newRow("top-right") << QPoint(398, 2) << QPoint(40, -20) << QRect(100, 80, 440, 320);
    // Only the horizontal part of the delta resizes a side edge. The 77 vertical pixels are
    // ignored and the width becomes 400 - 100 = 300.
    QTest::newRow("right") << QPoint(396, 150) << QPoint(-100, 77) << QRect(100, 100, 300, 300);
    QTest::newRow("bottom-right") << QPoint(398, 298) << QPoint(60, 40) << QRect(100, 100, 460, 340);
    QTest::newRow("bottom") << QPoint(200, 296) << QPoint(13, -50) << QRect(100, 100, 400, 250);
    QTest::newRow("bottom-left") << QPoint(2, 298) << QPoint(-20, 20) << QRect(80, 100, 420, 320);
    QTest::newRow("left") << QPoint(3, 150) << QPoint(100, 0) << QRect(200, 100, 300, 300);
    // 400 - 350 = 50 and 300 - 290 = 10 are both below the 144 x 36 minimum, so each is clamped to
    // it while the top-left stays in place.
    QTest::newRow("bottom-right inwards stops at the minimum") << QPoint(398, 298) << QPoint(-350, -290)
                                                               << QRect(100, 100, 144, 36);
    // The width 400 - 380 = 20 is clamped to 144, and x becomes 500 - 144 = 356, so the right side
    // stays at 499.
    QTest::newRow("left past the minimum: the right side stays") << QPoint(3, 150) << QPoint(380, 0)
                                                                 << QRect(356, 100, 144, 300);
}

void tst_FrameResizeHandler::drags()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    Skinned s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // The minimum size may arrive later than exposure, so it is polled before dragging.
    QTRY_COMPARE(s.window.minimumSize(), QSize(144, 36));
    s.drag(press, delta);
    QFETCH(QRect, result);
    QCOMPARE(s.window.geometry(), result);
}

void tst_FrameResizeHandler::childrenThatTakePresses()
{
    Skinned s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QSignalSpy clicked(s.button, &QPushButton::clicked);
    const QPoint onButton = s.button->mapTo(&s.window, QPoint(50, 15));
    // A drag that starts on a child that takes presses must leave the window in place and still
    // give the child a whole click.
    s.drag(onButton, QPoint(5, 5), 2);
    QCOMPARE(s.window.pos(), QPoint(100, 100));
    QCOMPARE(clicked.count(), 1); // the button had the press and the release
}

void tst_FrameResizeHandler::dormantWhileMaximized()
{
    Skinned s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Toggled through the skin. While maximized, neither a title-bar drag nor a bottom-right
    // corner drag may change the geometry, and toggling back restores the geometry from before.
    s.skin->toggleMaximized();
    const QRect maximized = s.window.geometry();
    s.drag(QPoint(200, 15), QPoint(60, 60));
    QCOMPARE(s.window.geometry(), maximized);
    // The corner point is computed from the maximized size, because the window is no longer 400 x
    // 300.
    s.drag(QPoint(maximized.width() - 2, maximized.height() - 2), QPoint(-300, -300));
    QCOMPARE(s.window.geometry(), maximized);
    s.skin->toggleMaximized();
    QCOMPARE(s.window.geometry(), QRect(100, 100, 400, 300));
}

void tst_FrameResizeHandler::shortcutsWaitForTheDragToEnd()
{
    Skinned s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    auto* action = new QAction(&s.window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    s.window.addAction(action);
    s.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    QSignalSpy triggered(action, &QAction::triggered);

    // A press on the title bar followed by a move starts a drag. Ctrl+K sent while the button is
    // still down must not trigger the action; the same key after the release triggers it once.
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, QPoint(200, 15));
    QTest::mouseMove(s.handle(), QPoint(220, 25));
    QTest::keyClick(s.handle(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 0);
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, QPoint(200, 15));
    QTest::keyClick(s.handle(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
}

void tst_FrameResizeHandler::activateOnLeftPressOnly()
{
    Skinned s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Found among the window's descendants; the test stops here if the SkinFrame made no handler.
    auto* handler = s.window.findChild<FrameResizeHandler*>();
    QVERIFY(handler);
    QSignalSpy activated(handler, &FrameResizeHandler::activate);
    // A right-button press, move and release over the title bar must neither emit activate nor
    // move the window. A left click at the same place emits it exactly once.
    QTest::mousePress(s.handle(), Qt::RightButton, {}, QPoint(200, 15));
    QTest::mouseMove(s.handle(), QPoint(260, 45));
    QTest::mouseRelease(s.handle(), Qt::RightButton, {}, QPoint(260, 45));
    QCOMPARE(activated.count(), 0);
    QCOMPARE(s.window.pos(), QPoint(100, 100)); // the right button drags nothing
    QTest::mouseClick(s.handle(), Qt::LeftButton, {}, QPoint(200, 15));
    QCOMPARE(activated.count(), 1);
}

void tst_FrameResizeHandler::dragWithTheXPointer()
{
    // The X server's own pointer, through the XTEST extension.
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("xdotool")));
    // On xcb the display check is skipped; on other platforms it goes through
    // testenvironment::missingDisplay.
    LENMOSS_REQUIRE(QGuiApplication::platformName() == QLatin1String("xcb") ? QString()
                                                                            : testenvironment::missingDisplay());
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    Skinned s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Runs xdotool with the arguments. The run only counts as done if it finishes within 5000 ms
    // with exit code 0.
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(xdotool, arguments);
        return process.waitForFinished(5000) && process.exitCode() == 0;
    };
    auto xy = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    // Global coordinates, because xdotool moves the X server's pointer on the screen, not within
    // the window.
    const QPoint title = s.window.mapToGlobal(QPoint(200, 15));
    QVERIFY(run(QStringList{QStringLiteral("mousemove")} + xy(title)));
    // X events arrive asynchronously, so every check after an xdotool call polls with QTRY.
    QTRY_COMPARE(QCursor::pos(), title);
    QVERIFY(run({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Five steps of (10, 6). After step i the window must have moved by the same amount, ending at
    // (150, 130).
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(run(QStringList{QStringLiteral("mousemove")} + xy(title + QPoint(10 * i, 6 * i))));
        QTRY_COMPARE(s.window.pos(), QPoint(100 + 10 * i, 100 + 6 * i));
    }
    QVERIFY(run({QStringLiteral("mouseup"), QStringLiteral("1")}));

    // And resize by the bottom-right corner.
    const QPoint corner = s.window.mapToGlobal(QPoint(398, 298));
    // The corner was mapped after the move, so it is (398, 298) within the window now at (150,
    // 130).
    QVERIFY(run(QStringList{QStringLiteral("mousemove")} + xy(corner)));
    QTRY_COMPARE(s.window.cursor().shape(), Qt::SizeFDiagCursor);
    QVERIFY(run({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(run(QStringList{QStringLiteral("mousemove")} + xy(corner + QPoint(40, 30))));
    // Dragging the corner by (40, 30) grows 400 x 300 to 440 x 330, and the position from the
    // earlier move stays.
    QTRY_COMPARE(s.window.size(), QSize(440, 330));
    QVERIFY(run({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QCOMPARE(s.window.pos(), QPoint(150, 130));
}

LENMOSS_TEST_MAIN(tst_FrameResizeHandler)
#include "tst_frameresizehandler.moc"
