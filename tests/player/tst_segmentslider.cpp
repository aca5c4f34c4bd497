/*
 * Drives a SegmentSlider with synthetic mouse events and grabbed pictures to check how it maps
 * pixels to fractions of its width. Most tests size a fresh slider to 200 by 8, so a fraction f
 * sits at pixel 200·f. Signals carry fractions, while value() and the mark getters report pixels;
 * the press and resize tests compare the two side by side. The last test repaints parts of the
 * slider, the button strip and the idle screen, and compares each part with a full paint.
 */
#include "segmentslider.h"
#include "testmain.h"

#include "buttonstrip.h"
#include "partialpaint.h"
#include "idlescreen.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class tst_SegmentSlider : public QObject
{
    Q_OBJECT
private slots:
    void press_data();
    void press();
    void dragLeavingTheBarStops();
    void resizeKeepsFractions();
    void painting_data();
    void painting();
    void partialRepaint_data();
    void partialRepaint();
};

namespace {

// The changing button is left as NoButton, so the held-buttons state passed in is all that tells
// left, right and both apart.
void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, at, Qt::NoButton, buttons, {});
    QCoreApplication::sendEvent(&w, &event);
}

} // namespace

void tst_SegmentSlider::press_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<double>("emitted"); // -1: nothing
    const int left = Qt::LeftButton;
    // A press at x reports x / 200, so 100 gives 0.5.
    QTest::newRow("middle") << 100.0 << 4.0 << left << 0.5;
    QTest::newRow("left edge") << 0.0 << 4.0 << left << 0.0;
    QTest::newRow("right edge") << 200.0 << 8.0 << left << 1.0;
    // Pixel 200 across and pixel 8 down still count as on the bar, while one pixel beyond either,
    // here or in the next row, emits nothing.
    QTest::newRow("right of the bar") << 201.0 << 4.0 << left << -1.0;
    QTest::newRow("below the bar") << 100.0 << 9.0 << left << -1.0;
    QTest::newRow("right button") << 100.0 << 4.0 << int(Qt::RightButton) << -1.0;
    // Only the left button held alone counts as a press.
    QTest::newRow("left and right together") << 100.0 << 4.0 << int(Qt::LeftButton | Qt::RightButton) << -1.0;
}

void tst_SegmentSlider::press()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, buttons);
    QFETCH(double, emitted);
    SegmentSlider slider;
    slider.resize(200, 8);
    // 0.25 of 200 pixels is pixel 50, which value() still reports when a press is ignored.
    slider.setValue(0.25);
    QSignalSpy spy(&slider, &SegmentSlider::valueChanged);
    mouse(slider, QEvent::MouseButtonPress, {x, y}, Qt::MouseButtons(buttons));
    if (emitted < 0) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(slider.value(), 50.0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toDouble(), emitted);
        // value() is in pixels, so after a counted press it equals the press's x.
        QCOMPARE(slider.value(), x);
    }
}

void tst_SegmentSlider::dragLeavingTheBarStops()
{
    SegmentSlider slider;
    slider.resize(200, 8);
    QSignalSpy spy(&slider, &SegmentSlider::valueChanged);
    mouse(slider, QEvent::MouseButtonPress, {20, 4}, Qt::LeftButton);
    mouse(slider, QEvent::MouseMove, {40, 4}, Qt::LeftButton);
    mouse(slider, QEvent::MouseMove, {60, 20}, Qt::LeftButton); // left the bar
    mouse(slider, QEvent::MouseMove, {80, 4}, Qt::LeftButton);  // back again
    // The press at 20 emits 0.1 as entry 0, and the moves to 40 and 80 emit the other two. The
    // move to y 20 lies off the 8-pixel bar and emits nothing, yet the drag goes on once the
    // pointer is back.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(1).first().toDouble(), 0.2);
    QCOMPARE(spy.at(2).first().toDouble(), 0.4);
}

void tst_SegmentSlider::resizeKeepsFractions()
{
    SegmentSlider slider;
    slider.resize(200, 8);
    slider.setValue(0.5);
    slider.setMarkInFlag(0.25);
    slider.setMarkOutFlag(0.75);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    slider.resize(400, 8);
    // 0.5, 0.25 and 0.75 of 400 pixels give 200, 100 and 300; QTRY waits for the resize to be
    // handled.
    QTRY_COMPARE(slider.value(), 200.0);
    QCOMPARE(slider.markInFlag(), 100.0);
    QCOMPARE(slider.markOutFlag(), 300.0);
    QCOMPARE(SegmentSlider::scaledOnResize(30.0, -1, 400), 30.0); // first resize of a new widget
}

void tst_SegmentSlider::painting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("markIn");
    QTest::addColumn<double>("markOut");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    const QColor upper(118, 169, 196);
    const QColor lower(17, 113, 163);
    const QColor band(209, 201, 134);
    const QColor strip(168, 169, 101);
    QTest::newRow("nothing loaded: black bar") << 0.0 << 0.0 << 0.0 << QPoint(100, 4) << QColor(Qt::black);
    QTest::newRow("loaded: white above") << 0.5 << 0.0 << 0.0 << QPoint(20, 1) << QColor(Qt::white);
    QTest::newRow("loaded: grey below") << 0.5 << 0.0 << 0.0 << QPoint(20, 6) << QColor(Qt::gray);
    QTest::newRow("knob, upper half") << 0.5 << 0.0 << 0.0 << QPoint(100, 1) << upper;
    QTest::newRow("knob, lower half") << 0.5 << 0.0 << 0.0 << QPoint(100, 6) << lower;
    // Value 1.0 draws no knob, so pixel 198 keeps the lower grey.
    QTest::newRow("at the very end: no knob") << 1.0 << 0.0 << 0.0 << QPoint(198, 6) << QColor(Qt::gray);
    QTest::newRow("loop band") << 0.1 << 0.25 << 0.75 << QPoint(120, 5) << band;
    QTest::newRow("loop strip above the band") << 0.1 << 0.25 << 0.75 << QPoint(120, 1) << strip;
    QTest::newRow("outside the loop") << 0.1 << 0.25 << 0.75 << QPoint(170, 6) << QColor(Qt::gray);
    // Mark out 0 is read as the right edge, so the band runs from pixel 50 to the end and covers
    // 180.
    QTest::newRow("mark out 0 is the right edge") << 0.1 << 0.25 << 0.0 << QPoint(180, 5) << band;
    // Mark in 1.0 is read as the left edge, so with mark out 0.5 pixel 40 lies in the band.
    QTest::newRow("mark in at the end is the left edge") << 0.9 << 1.0 << 0.5 << QPoint(40, 5) << band;
}

void tst_SegmentSlider::painting()
{
    QFETCH(double, value);
    QFETCH(double, markIn);
    QFETCH(double, markOut);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    SegmentSlider slider;
    slider.resize(200, 8);
    slider.setValue(value);
    slider.setMarkInFlag(markIn);
    slider.setMarkOutFlag(markOut);
    // grab() paints without showing the widget, and name() compares as #rrggbb, leaving alpha out.
    const QImage image = slider.grab().toImage();
    QCOMPARE(image.pixelColor(at).name(), colour.name());
}

void tst_SegmentSlider::partialRepaint_data()
{
    // The control bar's painted widgets: a repaint of a part of one must
    // paint that part as a whole repaint would.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QRect>("part");
    QTest::newRow("slider, a piece of the loop") << "slider" << QRect(110, 0, 40, 8);
    QTest::newRow("slider, around the knob") << "slider" << QRect(90, 2, 30, 6);
    QTest::newRow("strip, the loop flags") << "strip" << QRect(250, 0, 90, 24);
    QTest::newRow("strip, the volume bar") << "strip" << QRect(520, 4, 60, 16);
    QTest::newRow("idle screen, its button") << "screen" << QRect(250, 250, 120, 60);
}

void tst_SegmentSlider::partialRepaint()
{
    QFETCH(QString, widget);
    QFETCH(QRect, part);
    QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)); // the images
    std::unique_ptr<QWidget> painted;
    if (widget == QLatin1String("slider")) {
        // The loop runs from pixel 50 to the right edge, and the knob sits at 100; the two slider
        // rows cut through each.
        auto* slider = new SegmentSlider;
        slider->resize(200, 8);
        slider->setValue(0.5);
        slider->setMarkInFlag(0.25);
        painted.reset(slider);
    } else if (widget == QLatin1String("strip")) {
        painted = std::make_unique<ButtonStrip>();
        painted->resize(640, 24);
    } else {
        painted = std::make_unique<IdleScreen>();
        painted->resize(640, 480);
    }
    // Zero means that painting only `part` gave the same pixels there as painting the whole
    // widget.
    QCOMPARE(pixelsDifferingInPartialPaint(*painted, part), 0);
    // Painting changes nothing: the loop's end stays "the right edge".
    if (auto* slider = qobject_cast<SegmentSlider*>(painted.get()))
        QCOMPARE(slider->markOutFlag(), 0.0);
}

LENMOSS_TEST_MAIN(tst_SegmentSlider)
#include "tst_segmentslider.moc"
