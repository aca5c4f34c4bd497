/*
 * Tests SkinFrame against a skin folder that init refills with a default generated template before
 * every test. It covers how the settings file is parsed and how bad values are replaced, and what
 * margins, opacity, minimum size, mask and button regions a started skin gives the window. It also
 * checks what the skin paints, how the buttons react to the pointer, and how it behaves with
 * broken templates, after a stop and restart, and on maximize, minimize and close. Most tests make
 * a SkinnedWindow, attach a SkinFrame, call startSkinning and wait for exposure. They then check
 * the window's state or grab its pixels and compare them with the skin fixture's colours.
 */
#include "skinframe.h"
#include "frameresizehandler.h"
#include "skinfixture.h"
#include "testmain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPaintEvent>
#include <QScreen>
#include <QSvgRenderer>
#include <QTest>

// A window that counts how often it was asked to close.
class SkinnedWindow : public QMainWindow
{
public:
    // Starts at 400 x 300 at (100, 100), the geometry that the expected margins, regions and pixel
    // positions below are worked out from. The title gives the painted title text to look for.
    SkinnedWindow()
    {
        resize(400, 300);
        move(100, 100);
        setWindowTitle(QStringLiteral("MMMM"));
    }
    // Lets tests assert that a release over the close button asked to close exactly once and that
    // other clicks asked for nothing.
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        // The base handler still runs, so the close goes ahead and the window hides.
        QMainWindow::closeEvent(event);
    }
};

class tst_SkinFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settings_data();
    void settings();
    void shippedSkin();
    void frame_data();
    void frame();
    void paintsTheTemplate();
    void buttonsFollowThePointer();
    void badTemplates_data();
    void badTemplates();
    void stopAndStartReadSettingsAgain();
    void maximizeAndRestore();
    void releaseOverCloseCloses();
    void releaseOverMinimizeMinimizes();

private:
    QImage shown(QWidget& window);
    std::unique_ptr<SkinFolder> folder;
};

void tst_SkinFrame::init()
{
    // Every test starts with the default template written; tests that need another template
    // overwrite it.
    folder = std::make_unique<SkinFolder>();
    QVERIFY(folder->write(QStringLiteral("template.svg"), makeTemplate({})));
}

void tst_SkinFrame::cleanup()
{
    folder.reset();
}

QImage tst_SkinFrame::shown(QWidget& window)
{
    // The window as it renders now, including the SkinFrame's painting, so pixels can be read
    // without a screenshot.
    return window.grab().toImage();
}

void tst_SkinFrame::settings_data()
{
    QTest::addColumn<QByteArray>("file"); // skin.dat; "-" for none
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("title");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("templateName");

    const QColor white(255, 255, 255);
    const QColor orange(255, 100, 0);
    // Taken from QFont rather than fixed, so the rows follow the platform's default point size for
    // Arial.
    const int defaultPoints = QFont(QStringLiteral("Arial")).pointSize();
    const QString arial = QStringLiteral("Arial");
    // Relative to the application's directory, which settings() puts in front of it.
    const QString standard = QStringLiteral("skin/template.svg");

    QTest::newRow("no file: every default") << QByteArray("-") << white << orange << 1.0 << arial
                                            << defaultPoints << standard;
    // An empty settings file gives every default, the same as no file.
    QTest::newRow("empty group") << QByteArray("") << white << orange << 1.0 << arial << defaultPoints
                                 << standard;
    // One value for each key: a #rrggbb colour, a colour name, a decimal alpha, a quoted QFont
    // description and a template path.
    QTest::newRow("every key") << QByteArray("Hintergrundfarbe=#102030\nTitelfarbe=navy\nAlpha=0.75\n"
                                             "Titelschrift=\"DejaVu Serif,14,-1,5,50,0,0,0,0,0\"\n"
                                             "Skinpfad=skin/other.svg\n")
                               << QColor(0x10, 0x20, 0x30) << QColor(0, 0, 128) << 0.75
                               << QStringLiteral("DejaVu Serif") << 14 << QStringLiteral("skin/other.svg");
    QTest::newRow("font without quotes") << QByteArray("Titelschrift=DejaVu Sans,9,-1,5,50,0,0,0,0,0\n")
                                         << white << orange << 1.0 << QStringLiteral("DejaVu Sans") << 9
                                         << standard;
    // Alpha is held within range. 0 is raised to SkinFrame::visibleAlpha, 7 is lowered to fully
    // opaque, and a decimal comma is read like a point.
    QTest::newRow("Alpha 0 stays visible") << QByteArray("Alpha=0\n") << white << orange
                                           << SkinFrame::visibleAlpha << arial << defaultPoints << standard;
    QTest::newRow("Alpha 7 is opaque") << QByteArray("Alpha=7\n") << white << orange << 1.0 << arial
                                       << defaultPoints << standard;
    QTest::newRow("Alpha with a comma") << QByteArray("Alpha=0,5\n") << white << orange << 0.5 << arial
                                        << defaultPoints << standard;
    // Text that is not a number falls back to 1.0, and so does nan.
    QTest::newRow("Alpha no number") << QByteArray("Alpha=half\n") << white << orange << 1.0 << arial
                                     << defaultPoints << standard;
    QTest::newRow("Alpha nan") << QByteArray("Alpha=nan\n") << white << orange << 1.0 << arial
                               << defaultPoints << standard;
    // A five-digit hex colour and an rgb() form are both rejected, which leaves both default
    // colours.
    QTest::newRow("colours that do not parse")
        << QByteArray("Hintergrundfarbe=#12345\nTitelfarbe=rgb(1,2,3)\n") << white << orange << 1.0 << arial
        << defaultPoints << standard;
    QTest::newRow("font that does not parse") << QByteArray("Titelschrift=,,,\n") << white << orange << 1.0
                                              << arial << defaultPoints << standard;
    // A 5000-point size is limited to 72 while the family is kept.
    QTest::newRow("absurd font size is limited")
        << QByteArray("Titelschrift=\"DejaVu Sans,5000,-1,5,50,0,0,0,0,0\"\n") << white << orange << 1.0
        << QStringLiteral("DejaVu Sans") << 72 << standard;
    // Keys under a group other than the one the skin reads are ignored.
    QTest::newRow("other group only") << QByteArray("[Other]\nAlpha=0.5\nTitelfarbe=red\n") << white
                                      << orange << 1.0 << arial << defaultPoints << standard;
    // Arbitrary bytes, including a NUL, must leave every default in place. The explicit length of
    // 13 keeps the NUL from ending the array.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[Sk\x01=\n\n=\xc3", 13) << white << orange << 1.0
                                 << arial << defaultPoints << standard;
    // 2 << 20 adds 2 MiB of ';' after a valid Alpha line. Even that line is expected not to apply,
    // so a file this large gives no settings.
    QTest::newRow("huge file") << QByteArray("Alpha=0.5\n") + QByteArray(2 << 20, ';') << white << orange
                               << 1.0 << arial << defaultPoints << standard;
}

void tst_SkinFrame::settings()
{
    QFETCH(QByteArray, file);
    // "-" means no settings file at all; every other row writes its bytes as skin.dat.
    if (file == "-")
        folder->remove(QStringLiteral("skin.dat"));
    else
        QVERIFY(folder->writeSettings(file));
    QWidget window;
    SkinFrame skin(&window);
    // Only the settings are loaded; the window is never shown or skinned here.
    skin.loadSkinSettings();
    QFETCH(QColor, background);
    QCOMPARE(skin.backgroundColor, background);
    QFETCH(QColor, title);
    QCOMPARE(skin.titleColor, title);
    QFETCH(double, alpha);
    QCOMPARE(skin.alpha, alpha);
    QFETCH(QString, family);
    QCOMPARE(skin.titleFont.family(), family);
    QFETCH(int, points);
    QCOMPARE(skin.titleFont.pointSize(), points);
    QFETCH(QString, templateName);
    QCOMPARE(skin.templatePath,
             QCoreApplication::applicationDirPath() + QLatin1Char('/') + templateName);
}

void tst_SkinFrame::shippedSkin()
{
    for (const char* name : {"skin.dat", "template.svg"}) {
        // The skin shipped with the program is copied into the test folder, so the real files go
        // through the same loading.
        QFile shipped(QStringLiteral(LENMOSS_PROGRAM_DIR "/skin/") + QString::fromLatin1(name));
        QVERIFY2(shipped.open(QIODevice::ReadOnly), name);
        QVERIFY(folder->write(QString::fromLatin1(name), shipped.readAll()));
    }
    QWidget window;
    SkinFrame skin(&window);
    skin.loadSkinSettings();
    // The shipped template must parse and must contain every element id listed below.
    QVERIFY(skin.renderer->isValid());
    const char* ids[] = {"border_topleft", "border_top", "border_topright", "border_right",
                         "border_bottomright", "border_bottom", "border_bottomleft", "border_left",
                         "close_button_normal", "close_button_hover", "close_button_pressed",
                         "maximize_button_normal", "maximize_button_hover", "maximize_button_pressed",
                         "minimize_button_normal", "minimize_button_hover", "minimize_button_pressed"};
    for (const char* id : ids) {
        QVERIFY2(skin.renderer->elementExists(QString::fromLatin1(id)), id);
        // Hover and pressed images are drawn into the normal one's place.
        if (QByteArray(id).endsWith("_hover") || QByteArray(id).endsWith("_pressed")) {
            QByteArray normal(id);
            // Cuts the id at its last underscore, so close_button_hover becomes close_button and
            // is compared with close_button_normal.
            normal.truncate(normal.lastIndexOf('_'));
            QCOMPARE(skin.renderer->boundsOnElement(QString::fromLatin1(id)).size(),
                     skin.renderer->boundsOnElement(QString::fromLatin1(normal + "_normal")).size());
        }
    }
    // Measures that the SkinFrame took from the shipped template's elements.
    QCOMPARE(skingeometry::contentsMargins(skin.measures), QMargins(6, 32, 6, 6));
    QCOMPARE(skin.measures.close, QSizeF(22, 22));
    QCOMPARE(skin.measures.topLeft, QSizeF(10, 32));
    QCOMPARE(skin.titleColor, QColor(0xe3, 0xea, 0xf0));
    QCOMPARE(skin.alpha, 1.0);
    QCOMPARE(skin.titleFont.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(skin.titleFont.pointSize(), 10);
}

void tst_SkinFrame::frame_data()
{
    QTest::addColumn<double>("border");
    QTest::addColumn<QByteArray>("alphaLine");
    QTest::addColumn<double>("opacity");

    // Each row gives the border width of the generated template and an optional Alpha line for
    // skin.dat, with the opacity that should result.
    QTest::newRow("8-pixel borders") << 8.0 << QByteArray() << 1.0;
    QTest::newRow("12-pixel borders, half transparent") << 12.0 << QByteArray("Alpha=0.5\n") << 0.5;
}

void tst_SkinFrame::frame()
{
    QFETCH(double, border);
    QFETCH(QByteArray, alphaLine);
    TemplateSizes sizes;
    sizes.border = border;
    QVERIFY(folder->write(QStringLiteral("template.svg"), makeTemplate(sizes)));
    QVERIFY(folder->writeSettings(alphaLine));

    SkinnedWindow window;
    SkinFrame skin(&window);
    // The frameless flag and mouse tracking are already set by the SkinFrame constructor, before
    // startSkinning.
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.hasMouseTracking());
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Skinning must not move the window.
    QCOMPARE(window.pos(), QPoint(100, 100));

    const int b = int(border);
    // The left and right margins follow the border width, while the top 30 and bottom 6 stay the
    // same for both borders.
    QCOMPARE(window.contentsMargins(), QMargins(b, 30, b, 6));
    QCOMPARE(skin.borderWidth(), b);
    QFETCH(double, opacity);
    QVERIFY(qAbs(window.windowOpacity() - opacity) < 0.01); // kept in 8 bits
    // The minimum width is both borders plus 128: 144 for border 8 and 152 for border 12. It is
    // polled because it may be set later.
    QTRY_COMPARE(window.minimumSize(), QSize(2 * b + 128, 36));

    // The mask: the frame and the client area, not what the template leaves
    // transparent (the outer 3 x 3 pixels of the top-left corner).
    QTRY_VERIFY(!window.mask().isEmpty());
    // One point just outside the cut corner and one just inside it, then the client area and the
    // last pixel of the bottom-right corner.
    QVERIFY(!window.mask().contains(QPoint(1, 1)));
    QVERIFY(window.mask().contains(QPoint(4, 4)));
    QVERIFY(window.mask().contains(QPoint(200, 150)));
    QVERIFY(window.mask().contains(QPoint(399, 299)));

    // The button regions follow the width.
    QCOMPARE(skin.closeRegion, QRegion(400 - 20 - 10, 7, 20, 16));
    // Resizing moves the regions at once, without waiting: close moves to x 470 and minimize to
    // 500 - 98 = 402.
    window.resize(500, 300);
    QCOMPARE(skin.closeRegion, QRegion(500 - 20 - 10, 7, 20, 16));
    QCOMPARE(skin.minimizeRegion, QRegion(500 - 98, 7, 16, 16));
}

void tst_SkinFrame::paintsTheTemplate()
{
    // A cyan background and a red title make the client area and the title text easy to tell from
    // the template's own colours.
    QVERIFY(folder->writeSettings("Hintergrundfarbe=#00ffff\nTitelfarbe=#ff0000\n"));
    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The pointer is parked at the screen's corner so that no button shows its hover image.
    QCursor::setPos(0, 0);

    const QImage image = shown(window);
    // Each check reads a pixel inside one template element and expects the flat colour the
    // generated template gives that element.
    QCOMPARE(image.pixelColor(200, 1), skincolor::top);
    QCOMPARE(image.pixelColor(5, 10), skincolor::corner);
    QCOMPARE(image.pixelColor(396, 10), skincolor::corner);
    QCOMPARE(image.pixelColor(3, 150), skincolor::left);
    QCOMPARE(image.pixelColor(396, 150), skincolor::right);
    QCOMPARE(image.pixelColor(200, 297), skincolor::bottom);
    QCOMPARE(image.pixelColor(200, 150), QColor(0, 255, 255)); // the client area's colour
    QCOMPARE(image.pixelColor(380, 15), skincolor::normal);    // the close button
    QCOMPARE(image.pixelColor(340, 15), skincolor::normal);    // maximize
    QCOMPARE(image.pixelColor(310, 15), skincolor::normal);    // minimize
    QCOMPARE(image.pixelColor(328, 15), skincolor::top);       // the gap between them

    // The title is written in the title colour, left of the buttons.
    auto redInTitle = [](const QImage& img, int from, int to) {
        // Counts strongly red pixels in the title bar's 30 rows between two columns.
        int red = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 30; ++y) {
                const QColor c = img.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    // The title MMMM shows red between x 56 and 300, and none over the buttons from 300 on.
    QVERIFY(redInTitle(image, 56, 300) > 20);
    QCOMPARE(redInTitle(image, 300, 400), 0);

    // A long title stops before the buttons instead of running under them.
    window.setWindowTitle(QString(200, QLatin1Char('M')));
    QTRY_COMPARE(redInTitle(shown(window), 295, 400), 0);
    QVERIFY(redInTitle(shown(window), 56, 295) > 100);
}

void tst_SkinFrame::buttonsFollowThePointer()
{
    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // What was painted on the window since the last look; a fresh paint
    // then tells what those paints drew (the button images follow the
    // pointer's place on the screen, so they come out the same).
    struct PaintLog : QObject
    {
        // Union of every paint region since the last reset.
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            // Returns false so each paint still reaches the window; the filter only watches.
            return false;
        }
    } log;
    window.installEventFilter(&log);
    auto shownAt = [&](QPoint p) { return shown(window).pixelColor(p); };
    const QPoint close(380, 15);
    const QPoint maximize(340, 15);
    // The real pointer is moved, and the test waits for it to arrive before the first look.
    QCursor::setPos(window.mapToGlobal(QPoint(200, 200)));
    QTRY_COMPARE(window.mapFromGlobal(QCursor::pos()), QPoint(200, 200));
    QCOMPARE(shownAt(close), skincolor::normal);

    // Cleared before each move, so the next wait sees only the paints that this move caused.
    log.painted = {};
    QCursor::setPos(window.mapToGlobal(close));
    QTRY_VERIFY(log.painted.contains(close));
    QCOMPARE(shownAt(close), skincolor::hover);
    // Moving on to the next button leaves no stale hover image behind.
    log.painted = {};
    QCursor::setPos(window.mapToGlobal(maximize));
    // Both buttons must be repainted: the new one shows its hover, and the old one goes back to
    // normal.
    QTRY_VERIFY(log.painted.contains(maximize) && log.painted.contains(close));
    QCOMPARE(shownAt(maximize), skincolor::hover);
    QCOMPARE(shownAt(close), skincolor::normal);
    // Nor does leaving the window from a button.
    log.painted = {};
    // 50 pixels above the window, outside it; the maximize button must be repainted as normal.
    QCursor::setPos(window.mapToGlobal(QPoint(340, -50)));
    QTRY_VERIFY(log.painted.contains(maximize));
    QCOMPARE(shownAt(maximize), skincolor::normal);

    // Coming back shows the hover at once; pressed while the left button is
    // down on it.
    log.painted = {};
    QCursor::setPos(window.mapToGlobal(maximize));
    QTRY_VERIFY(log.painted.contains(maximize));
    QCOMPARE(shownAt(maximize), skincolor::hover);
    log.painted = {};
    // The pressed image is expected right after the press, without waiting.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, maximize);
    QVERIFY(log.painted.contains(maximize));
    QCOMPARE(shownAt(maximize), skincolor::pressed);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, maximize);
    // Releasing on the maximize button maximizes. The test toggles back and parks the pointer so
    // that later tests start without a hover.
    QVERIFY(skin.isSkinMaximized());
    skin.toggleMaximized();
    QCursor::setPos(0, 0);
}

void tst_SkinFrame::badTemplates_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QMargins>("margins");

    // "-" for svg means no template file is written for that row.
    const QByteArray none("-");
    // Rows that leave the skin with no usable template expect zero margins, yet the window must
    // still show and move.
    QTest::newRow("missing template") << QByteArray("Skinpfad=skin/missing.svg\n") << none << QMargins();
    QTest::newRow("not an SVG") << QByteArray() << QByteArray("<html>no</html>") << QMargins();
    QTest::newRow("empty template") << QByteArray() << QByteArray() << QMargins();
    QTest::newRow("truncated template") << QByteArray() << makeTemplate({}).left(400) << QMargins();
    QTest::newRow("template is a folder") << QByteArray("Skinpfad=skin\n") << none << QMargins();
    // The path leads up to /dev/zero, a device rather than a regular file. It must give the same
    // empty margins as a missing template.
    QTest::newRow("template is a device") << QByteArray("Skinpfad=../../../../../../../../dev/zero\n") << none
                                          << QMargins();
    // With border_bottom among the omitted ids, the bottom margin is 0 while the others keep 8, 30
    // and 8.
    TemplateSizes noButtons;
    noButtons.omit = QStringList{QStringLiteral("close_button_normal"), QStringLiteral("close_button_hover"),
                                 QStringLiteral("maximize_button_pressed"), QStringLiteral("border_bottom")};
    QTest::newRow("ids missing") << QByteArray() << makeTemplate(noButtons) << QMargins(8, 30, 8, 0);
    TemplateSizes huge;
    huge.border = 5000;
    huge.top = 5000;
    // Elements of 5000 pixels are limited to margins of 256, and the bottom keeps its normal 6.
    QTest::newRow("huge elements") << QByteArray() << makeTemplate(huge) << QMargins(256, 256, 256, 6);
    // "/" stands for a folder in place of skin.dat. The template is the default one, so its
    // margins come out as usual.
    QTest::newRow("settings file is a folder") << QByteArray("/") << makeTemplate({}) << QMargins(8, 30, 8, 6);
}

void tst_SkinFrame::badTemplates()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, svg);
    if (settings == "/") {
        folder->remove(QStringLiteral("skin.dat"));
        // A directory is created where the settings file should be.
        QVERIFY(QDir().mkpath(SkinFolder::path() + QStringLiteral("/skin.dat")));
    } else {
        QVERIFY(folder->writeSettings(settings));
    }
    if (svg != "-")
        QVERIFY(folder->write(QStringLiteral("template.svg"), svg));

    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QFETCH(QMargins, margins);
    QCOMPARE(window.contentsMargins(), margins);
    QVERIFY(window.isVisible());
    // Whatever the failure, the window stays visible, is not nearly transparent, can be grabbed,
    // and its mask keeps the client area.
    QVERIFY(window.windowOpacity() > 0.2);
    QVERIFY(!shown(window).isNull());
    QTRY_VERIFY(window.mask().contains(QPoint(200, 150)));

    // Still movable by dragging the window's inside.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(window.windowHandle(), QPoint(230, 170));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    // Dragged by (30, 20), so the window moves from (100, 100) to (130, 120).
    QCOMPARE(window.pos(), QPoint(130, 120));
    if (settings == "/")
        QDir(SkinFolder::path() + QStringLiteral("/skin.dat")).removeRecursively();
}

void tst_SkinFrame::stopAndStartReadSettingsAgain()
{
    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!window.mask().isEmpty());

    // Stopping removes the margins, mask, opacity and mouse tracking, but the window stays shown
    // and frameless.
    skin.stopSkinning();
    QVERIFY(window.isVisible());
    QCOMPARE(window.contentsMargins(), QMargins());
    QVERIFY(window.mask().isEmpty());
    QCOMPARE(window.windowOpacity(), 1.0);
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window.hasMouseTracking());
    // No frame to drag any more.
    const QPoint before = window.pos();
    // With skinning stopped, a title-bar drag no longer moves the window.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 15));
    QTest::mouseMove(window.windowHandle(), QPoint(260, 45));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(260, 45));
    QCOMPARE(window.pos(), before);

    // The settings changed meanwhile: starting again reads them.
    TemplateSizes wide;
    // A 12-pixel border and half opacity. They are read only when skinning starts again, and the
    // border gives an edge range of 6.
    wide.border = 12;
    QVERIFY(folder->write(QStringLiteral("wide.svg"), makeTemplate(wide)));
    QVERIFY(folder->writeSettings("Alpha=0.5\nSkinpfad=skin/wide.svg\n"));
    window.move(150, 120);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Restarting keeps the position the window was moved to while unskinned.
    QCOMPARE(window.pos(), QPoint(150, 120));
    QCOMPARE(window.contentsMargins(), QMargins(12, 30, 12, 6));
    QVERIFY(qAbs(window.windowOpacity() - 0.5) < 0.01); // kept in 8 bits
    QTRY_VERIFY(!window.mask().isEmpty());
    // x 10 lies in the new, wider left border element.
    QCOMPARE(shown(window).pixelColor(10, 150), skincolor::left);
    // And the frame drags again, with the new edge range of 6.
    QTest::mouseMove(window.windowHandle(), QPoint(6, 150));
    QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(window.windowHandle(), QPoint(7, 150));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void tst_SkinFrame::maximizeAndRestore()
{
    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect normal = window.geometry();
    // The maximized geometry is the primary screen's available area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // A double click on the title bar maximizes; another one restores.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 15));
    QVERIFY(skin.isSkinMaximized());
    QCOMPARE(window.geometry(), available);
    QVERIFY(!window.isMaximized()); // the platform's own state is not used
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 15));
    QVERIFY(!skin.isSkinMaximized());
    QCOMPARE(window.geometry(), normal);

    // Below the title bar a double click does nothing.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 100));
    QVERIFY(!skin.isSkinMaximized());

    // The maximize button, released on, does the same.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(340, 15));
    QVERIFY(skin.isSkinMaximized());
    QCOMPARE(window.geometry(), available);
    // Read from the region after maximizing, because the buttons follow the now wider window.
    const QPoint maximize = skin.maximizeRegion.boundingRect().center();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, maximize);
    QCOMPARE(window.geometry(), normal);
}

void tst_SkinFrame::releaseOverCloseCloses()
{
    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();

    // Releases that must not close: in the top 7 rows over the button's
    // column, and a click that never touches the button.
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(380, 6));
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(200, 15));
    QCOMPARE(window.closes, 0);
    QVERIFY(window.isVisible());

    // The press starts on the left edge, the drag shrinks the window to its
    // minimum width, and the pointer goes on until it is over the close
    // button: the release there closes.
    const QPoint press(3, 15);
    const QPoint global = window.mapToGlobal(press);
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    // Each step is given in window-local coordinates of that moment, because the left side moves
    // with the pointer. The steps run to dx 400, well past the 400 - 144 = 256 pixels that reach
    // the minimum.
    for (int dx = 20; dx <= 400; dx += 20)
        QTest::mouseMove(handle, global + QPoint(dx, 0) - window.pos());
    QCOMPARE(window.width(), 144);
    QCOMPARE(window.geometry().right(), 499); // the right side stayed
    // The close button's centre is read after the shrink, at the new narrow width.
    const QPoint closeCentre = skin.closeRegion.boundingRect().center();
    QTest::mouseMove(handle, closeCentre);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, closeCentre);
    // A release over close asks to close once, even though the press started on the frame edge.
    QCOMPARE(window.closes, 1);
    QVERIFY(!window.isVisible());
}

void tst_SkinFrame::releaseOverMinimizeMinimizes()
{
    SkinnedWindow window;
    SkinFrame skin(&window);
    skin.startSkinning();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // (310, 15) is in the minimize region, which spans 302 to 317 at width 400. Minimizing is
    // polled, and it must not count as a close.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(310, 15));
    QTRY_VERIFY(window.isMinimized());
    QCOMPARE(window.closes, 0);
}

LENMOSS_TEST_MAIN(tst_SkinFrame)
#include "tst_skinframe.moc"
