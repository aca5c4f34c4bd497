/*
 * Tests the idle screen at 640 × 430, whose centre is (320, 215): which presses emit click at the
 * press itself, which double-clicks emit doubleClick, and whether a grab of it shows black corners
 * with the splash and the button images copied into place. Each test builds its own IdleScreen,
 * and initTestCase must run first so that the relative image paths resolve.
 */
#include "idlescreen.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class tst_IdleScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void press_data();
    void press();
    void doubleClick_data();
    void doubleClick();
    void painting();
};

void tst_IdleScreen::initTestCase()
{
    // The painting test reads its images from "./skin/default/images/" relative to the current
    // directory, so that directory must be the program's.
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
}

void tst_IdleScreen::press_data()
{
    QTest::addColumn<QPoint>("fromCentre");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("on the button") << QPoint(0, 47) << int(Qt::LeftButton) << true;
    QTest::newRow("36 below, 44 right") << QPoint(44, 36) << int(Qt::LeftButton) << true;
    QTest::newRow("61 below") << QPoint(0, 61) << int(Qt::LeftButton) << false;
    QTest::newRow("46 right") << QPoint(46, 47) << int(Qt::LeftButton) << false;
    QTest::newRow("on the splash") << QPoint(0, -20) << int(Qt::LeftButton) << false;
    // A right press on the button also expects a click, so the press is counted whichever button
    // is used.
    QTest::newRow("right button on the button") << QPoint(-30, 50) << int(Qt::RightButton) << true;
}

void tst_IdleScreen::press()
{
    QFETCH(QPoint, fromCentre);
    QFETCH(int, button);
    QFETCH(bool, clicked);
    IdleScreen screen;
    screen.resize(640, 430);
    QSignalSpy click(&screen, &IdleScreen::click);
    // The point is the centre plus the row's offset; for "on the button", (320, 215) + (0, 47)
    // gives (320, 262).
    QTest::mousePress(&screen, static_cast<Qt::MouseButton>(button), {}, QPoint(320, 215) + fromCentre);
    QCOMPARE(click.count(), clicked ? 1 : 0); // at the press, before any release
}

void tst_IdleScreen::doubleClick_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("left, on black") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
}

void tst_IdleScreen::doubleClick()
{
    QFETCH(int, button);
    QFETCH(bool, emitted);
    IdleScreen screen;
    screen.resize(640, 430);
    QSignalSpy spy(&screen, &IdleScreen::doubleClick);
    // (30, 30) is in the black margin, away from both the splash and the button.
    QTest::mouseDClick(&screen, static_cast<Qt::MouseButton>(button), {}, QPoint(30, 30));
    QCOMPARE(spy.count(), emitted ? 1 : 0);
}

void tst_IdleScreen::painting()
{
    IdleScreen screen;
    screen.resize(640, 430);
    const QImage shown = screen.grab().toImage();
    QCOMPARE(shown.pixelColor(5, 5).rgb(), QColor(Qt::black).rgb());
    QCOMPARE(shown.pixelColor(635, 425).rgb(), QColor(Qt::black).rgb());

    // The splash and the button, pixel for pixel where they are opaque,
    // at (W/2 - 131, H/2 - 50) and (W/2 - 45, H/2 + 35).
    const struct {
        const char* file;
        QPoint at;
    } images[] = {{"quorvscreen.png", {320 - 131, 215 - 50}}, {"open_button.png", {320 - 45, 215 + 35}}};
    for (const auto& image : images) {
        const QImage source(QStringLiteral("./skin/default/images/") + QLatin1String(image.file));
        QVERIFY2(!source.isNull(), image.file);
        int compared = 0;
        // Only every third pixel in each direction is sampled, and pixels that are not fully
        // opaque are skipped, since those blend with the black behind them.
        for (int y = 0; y < source.height(); y += 3) {
            for (int x = 0; x < source.width(); x += 3) {
                const QColor c = source.pixelColor(x, y);
                if (c.alpha() != 255)
                    continue;
                QCOMPARE(shown.pixelColor(image.at + QPoint(x, y)).rgb(), c.rgb());
                ++compared;
            }
        }
        // This check fails if too few opaque pixels were sampled for the comparison to mean
        // anything.
        QVERIFY2(compared > 50, image.file);
    }
}

LENMOSS_TEST_MAIN(tst_IdleScreen)
#include "tst_idlescreen.moc"
