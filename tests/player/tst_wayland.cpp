// The player under Wayland, as a client of a Weston compositor of the
// test's own (tests/support/inweston.sh): the frame is moved, sized and
// maximised by the compositor on the player's request, driven by the X
// server's pointer that reaches the compositor as a desktop's input does.
// Where the window lies is read back from the screen: a Wayland client
// cannot learn it.

#include "controlbar.h"
#include "playerwindow.h"
#include "skinframe.h"
#include "testmain.h"
#include "textedit.h"
#include "windowsystem.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theCompositorMovesTheFrame();
    void theCompositorSizesTheFrame_data();
    void theCompositorSizesTheFrame();
    void maximiseAndRestore();
    void theEditorTakesItsSizeNotAPlace();

private:
    // The screen as the compositor shows it, read from the X server.
    static QImage screenshot(QString* why);
    // Where the window's top-left corner lies on the screen, found by the
    // control bar's last line of blue; null where it is not seen.
    std::optional<QPoint> whereShown(QString* why) const;
    // The X pointer: to `from`, pressed, along to `to`, released.
    static bool drag(QPoint from, QPoint to, QString* why);
    static bool xdotool(const QStringList& arguments, QString* why);
    // The size of the compositor's output (inweston.sh tells it).
    static QSize westonOutput();

    std::unique_ptr<PlayerWindow> window;
};

void tst_Wayland::initTestCase()
{
    LENMOSS_REQUIRE(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                        ? QString()
                        : QStringLiteral("runs under Wayland (tests/support/inweston.sh), not \"%1\"")
                              .arg(QGuiApplication::platformName()));
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("xdotool")));
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("import")));
    QVERIFY(windowsystem::placesWindows());
    // The program's frame beside the executable, where the skin reads it
    // (the test has a folder of its own).
    const QString skinDir = QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
    QVERIFY(QDir().mkpath(skinDir));
    for (const char* file : {"template.svg", "skin.dat"}) {
        QFile::remove(skinDir + QLatin1Char('/') + QLatin1String(file));
        QVERIFY(QFile::copy(QStringLiteral(LENMOSS_PROGRAM_DIR "/skin/") + QLatin1String(file),
                            skinDir + QLatin1Char('/') + QLatin1String(file)));
    }
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Wayland::init()
{
    QSettings().clear(); // the window as it first is
    window = std::make_unique<PlayerWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QString why;
    QVERIFY2(QTest::qWaitFor([&] { return whereShown(&why).has_value(); }, 10000), qPrintable(why));
    QVERIFY2(window->contentsMargins().top() > 10, "the player has no title bar of its skin");
}

void tst_Wayland::cleanup()
{
    window.reset();
}

QImage tst_Wayland::screenshot(QString* why)
{
    QProcess grab;
    grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!grab.waitForFinished(10000) || grab.exitCode() != 0) {
        *why = QStringLiteral("import: ") + QString::fromLocal8Bit(grab.readAllStandardError());
        return {};
    }
    QImage image = QImage::fromData(grab.readAllStandardOutput(), "PNG");
    if (image.isNull())
        *why = QStringLiteral("import gave no picture");
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QPoint> tst_Wayland::whereShown(QString* why) const
{
    const QImage screen = screenshot(why);
    if (screen.isNull())
        return std::nullopt;
    // The bar's gradient ends in (19, 126, 182); below the strip, its last
    // lines are that blue across the bar's whole width.
    const auto blue = [](QRgb pixel) {
        return std::abs(qRed(pixel) - 19) <= 14 && std::abs(qGreen(pixel) - 126) <= 14
               && std::abs(qBlue(pixel) - 182) <= 14;
    };
    const auto dark = [](QRgb pixel) { return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24; };
    // Its first line is black where the strip leaves it (above the times).
    const int wide = window->controlBar->width();
    const int high = window->controlBar->height();
    for (int y = screen.height() - 1; y >= high; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* top = reinterpret_cast<const QRgb*>(screen.constScanLine(y - high + 1));
        // Blue from `left` to `right`, over gaps of up to 32 pixels (the
        // pointer, drawn by the compositor, may lie on it).
        int left = -1;
        int right = -1;
        for (int x = 0; x <= screen.width(); ++x) {
            if (x < screen.width() && blue(line[x])) {
                if (left < 0 || x - right > 32)
                    left = x;
                right = x;
                continue;
            }
            if (left < 0 || (x < screen.width() && x - right <= 32))
                continue;
            if (std::abs(right + 1 - left - wide) <= 3 && dark(top[left + 2]) && dark(top[right - 2])) {
                const QPoint inWindow = window->controlBar->mapTo(window.get(), QPoint(0, high - 1));
                return QPoint(left, y) - inWindow;
            }
            left = -1;
        }
    }
    *why = QStringLiteral("the player's bar (%1 px wide) is nowhere on the screen").arg(wide);
    return std::nullopt;
}

QSize tst_Wayland::westonOutput()
{
    const QString told = qEnvironmentVariable("LENMOSS_WESTON_OUTPUT");
    return QSize(told.section(QLatin1Char('x'), 0, 0).toInt(), told.section(QLatin1Char('x'), 1, 1).toInt());
}

bool tst_Wayland::xdotool(const QStringList& arguments, QString* why)
{
    // The window takes the pointer's events as they come (the press
    // before the release): the events are handled while xdotool runs.
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    const bool ended = QTest::qWaitFor([&run] { return run.state() == QProcess::NotRunning; }, 20000);
    if (ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        return true;
    if (!ended)
        run.kill();
    *why = QStringLiteral("xdotool %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                 QString::fromLocal8Bit(run.readAllStandardError()));
    return false;
}

bool tst_Wayland::drag(QPoint from, QPoint to, QString* why)
{
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    // The compositor follows the pointer in steps, as a hand moves it.
    QStringList steps{QStringLiteral("mousemove")};
    steps << at(from) << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown")
          << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    for (int i = 1; i <= 8; ++i)
        steps << QStringLiteral("mousemove") << at(from + (to - from) * i / 8) << QStringLiteral("sleep")
              << QStringLiteral("0.05");
    steps << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(steps, why);
}

void tst_Wayland::theCompositorMovesTheFrame()
{
    // A drag on the title bar moves the window: the compositor does it
    // (a move() of the window's own is ignored under Wayland).
    QString why;
    const std::optional<QPoint> before = whereShown(&why);
    QVERIFY2(before, qPrintable(why));
    const QPoint grip(window->width() / 3, window->contentsMargins().top() / 2);
    QVERIFY2(!window->skin->hasButtonAt(grip), "the grip is on a button of the title bar");
    const QPoint by(150, 90);
    QVERIFY2(drag(*before + grip, *before + grip + by, &why), qPrintable(why));
    std::optional<QPoint> after;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     after = whereShown(&why);
                     return after && (*after - (*before + by)).manhattanLength() <= 4;
                 },
                 10000),
             qPrintable(QStringLiteral("the window at %1,%2 before, %3 after a drag by %4,%5 (%6)")
                            .arg(before->x())
                            .arg(before->y())
                            .arg(after ? QStringLiteral("%1,%2").arg(after->x()).arg(after->y()) : QStringLiteral("unseen"))
                            .arg(by.x())
                            .arg(by.y())
                            .arg(why)));
}

void tst_Wayland::theCompositorSizesTheFrame_data()
{
    QTest::addColumn<QPoint>("corner"); // in the window: -1 for its far edge
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QSize>("grown");
    QTest::newRow("the bottom-right corner outward") << QPoint(-1, -1) << QPoint(120, 60) << QSize(120, 60);
    QTest::newRow("the right edge inward") << QPoint(-1, 0) << QPoint(-40, 0) << QSize(-40, 0);
    QTest::newRow("the bottom-left corner outward") << QPoint(0, -1) << QPoint(-100, 40) << QSize(100, 40);
}

void tst_Wayland::theCompositorSizesTheFrame()
{
    // A drag on an edge or corner sizes the window with the pointer: the
    // dragged edges follow it, out or in (the compositor sizes it; the
    // window's own geometry changes would not be honoured).
    QFETCH(QPoint, corner);
    QFETCH(QPoint, by);
    QFETCH(QSize, grown);
    QVERIFY(!westonOutput().isEmpty());
    QString why;
    const std::optional<QPoint> before = whereShown(&why);
    QVERIFY2(before, qPrintable(why));
    const QSize size = window->size();
    // On the edge: one pixel in from it, halfway along where only one
    // edge is dragged.
    const auto along = [](int wanted, int length) { return wanted < 0 ? length - 2 : wanted == 0 ? 1 : wanted; };
    QPoint grip(along(corner.x(), size.width()), along(corner.y(), size.height()));
    if (corner.y() == 0 && corner.x() != 0)
        grip.setY(size.height() / 2);
    // The pointer stays on the compositor's output: a drag past its edge
    // ends there.
    const QPoint from = *before + grip;
    const QSize output = westonOutput();
    const QPoint to(std::clamp(from.x() + by.x(), 0, output.width() - 1),
                    std::clamp(from.y() + by.y(), 0, output.height() - 1));
    const QPoint cut = to - (from + by);
    grown += QSize(corner.x() == 0 ? -cut.x() : cut.x(), cut.y());
    QVERIFY2(drag(from, to, &why), qPrintable(why));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QSize now = window->size();
                     return std::abs(now.width() - (size + grown).width()) <= 2
                            && std::abs(now.height() - (size + grown).height()) <= 2;
                 },
                 10000),
             qPrintable(QStringLiteral("%1x%2, dragged from %3,%4 to %5,%6: %7x%8, not %9x%10")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(from.x())
                            .arg(from.y())
                            .arg(to.x())
                            .arg(to.y())
                            .arg(window->width())
                            .arg(window->height())
                            .arg((size + grown).width())
                            .arg((size + grown).height())));
    // A left edge dragged moves the window's left side with it.
    if (corner.x() == 0) {
        std::optional<QPoint> after;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         after = whereShown(&why);
                         return after && std::abs(after->x() - (to.x() - grip.x())) <= 4;
                     },
                     10000),
                 qPrintable(why));
    }
}

void tst_Wayland::maximiseAndRestore()
{
    // The title bar's maximise button: the compositor gives the window the
    // screen's free area (below its panel), the strip and the title bar's
    // buttons on the screen; again, and the window has its size back.
    const QSize before = window->size();
    const QRect free = window->screen()->availableGeometry();
    const QPoint button = window->skin->regionOf(skingeometry::SkinButton::Maximize).boundingRect().center();
    QString why;
    std::optional<QPoint> at = whereShown(&why);
    QVERIFY2(at, qPrintable(why));
    QVERIFY2(xdotool({QStringLiteral("mousemove"), QString::number(at->x() + button.x()),
                      QString::number(at->y() + button.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                      QStringLiteral("click"), QStringLiteral("1")},
                     &why),
             qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window->size().width() >= free.width() - 2 && window->size().width() > before.width(), 10000);
    QVERIFY(window->skin->isSkinMaximized());
    // Its whole height on the output: the bar is seen, at the bottom.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     at = whereShown(&why);
                     return at && at->x() <= 2
                            && at->y() + window->controlBar->mapTo(window.get(), QPoint(0, 0)).y()
                                       + window->controlBar->height()
                                   <= westonOutput().height();
                 },
                 10000),
             qPrintable(why));

    const QPoint again = window->skin->regionOf(skingeometry::SkinButton::Maximize).boundingRect().center();
    QVERIFY2(xdotool({QStringLiteral("mousemove"), QString::number(at->x() + again.x()),
                      QString::number(at->y() + again.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                      QStringLiteral("click"), QStringLiteral("1")},
                     &why),
             qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), before, 10000);
    QVERIFY(!window->skin->isSkinMaximized());
}

void tst_Wayland::theEditorTakesItsSizeNotAPlace()
{
    // The editor comes with its first size beside the player's and asks
    // no place: the compositor places it. The maximised player leaves it
    // no room it could not know of.
    window->toggleEditor();
    QTRY_VERIFY(window->editor->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
    const QRect free = window->screen()->availableGeometry();
    QVERIFY2(window->editor->width() >= 440 && window->editor->height() >= free.height() / 2,
             qPrintable(QStringLiteral("%1x%2").arg(window->editor->width()).arg(window->editor->height())));
    window->skin->toggleMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 10000);
    QTRY_VERIFY(window->pictureGrid->contentsMargins().isNull());
}

LENMOSS_TEST_MAIN(tst_Wayland)
#include "tst_wayland.moc"
