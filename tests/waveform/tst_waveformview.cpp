#include "testmain.h"
#include "waveformview.h"

#include <QSignalSpy>
#include <QTest>

using waveform::Peaks;
using waveform::WaveformView;

// The strip on an outline of known shape: what is drawn where, the handles
// dragged with the mouse (within a pixel's time, never across each other),
// a click to play, the wheel's zoom and scroll; the same at 200 % (a second
// run with QT_SCALE_FACTOR=2).
class tst_WaveformView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drawsTheOutlineWhereItIs();
    void handlesFollowTheMouse_data();
    void handlesFollowTheMouse();
    void handlesNeverCross();
    void clickPlaysFromThere();
    void wheelZoomsAboutThePointer();

private:
    std::unique_ptr<WaveformView> view;
};

namespace {

// Ten seconds: full scale from 2 s to 4 s, half scale from 6 s to 7 s,
// silence elsewhere.
Peaks shape()
{
    Peaks peaks;
    for (int i = 0; i < 2000; ++i) {
        const double t = i * 0.005;
        const int level = (t >= 2.0 && t < 4.0) ? 127 : (t >= 6.0 && t < 7.0) ? 63 : 0;
        peaks.lows.append(static_cast<char>(-level));
        peaks.highs.append(static_cast<char>(level));
    }
    return peaks;
}

// Outline pixels in a column of the drawn strip: not the background's colours.
int outlinePixels(const QImage& image, int column)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(column, y);
        if (c.lightness() > 150 && c != QColor(0xff, 0xff, 0x00) && c != QColor(0xff, 0xff, 0xff))
            ++count;
    }
    return count;
}

} // namespace

void tst_WaveformView::init()
{
    view = std::make_unique<WaveformView>();
    view->resize(1000, 80);
    view->setSpan(0, 10000000);
    view->setPeaks(shape());
    view->setMarks(2500000, 3500000);
    view->showRange(0, 10000000);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void tst_WaveformView::cleanup()
{
    view.reset();
}

void tst_WaveformView::drawsTheOutlineWhereItIs()
{
    // At three zooms the loud part fills the strip's height, the soft part
    // half of it, the silence none, each at the pixel of its time.
    for (const auto& [from, to] : {std::pair<int64_t, int64_t>{0, 10000000}, {1000000, 5000000}, {1900000, 2300000}}) {
        view->showRange(from, to);
        const QImage image = view->grab().toImage();
        const double ratio = image.devicePixelRatio();
        const auto column = [&](int64_t time) { return static_cast<int>(view->xAt(time) * ratio); };
        const int full = outlinePixels(image, column(std::max<int64_t>(from, 2000000) + 50000));
        QVERIFY2(full > image.height() * 0.8, qPrintable(QStringLiteral("%1 of %2").arg(full).arg(image.height())));
        if (to > 1900000 + 50000 && from < 1900000) {
            QVERIFY(outlinePixels(image, column(1900000)) <= 2); // silence: the centre line alone
        }
        if (to > 6500000) {
            const int half = outlinePixels(image, column(6500000));
            QVERIFY2(half > image.height() * 0.4 && half < image.height() * 0.6, qPrintable(QString::number(half)));
            QVERIFY(outlinePixels(image, column(5000000)) <= 2);
        }
    }
}

void tst_WaveformView::handlesFollowTheMouse_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<double>("to"); // seconds
    QTest::newRow("start, earlier") << true << 1.2;
    QTest::newRow("start, later") << true << 3.1;
    QTest::newRow("end, later") << false << 8.7;
    QTest::newRow("end, earlier") << false << 2.9;
}

void tst_WaveformView::handlesFollowTheMouse()
{
    QFETCH(bool, start);
    QFETCH(double, to);
    QSignalSpy moved(view.get(), start ? &WaveformView::markInMoved : &WaveformView::markOutMoved);
    QSignalSpy played(view.get(), &WaveformView::playFrom);
    const int y = view->height() / 2;
    const QPoint grab(qRound(view->xAt(start ? view->markIn() : view->markOut())) + 2, y);
    const QPoint drop(qRound(view->xAt(int64_t(to * 1e6))), y);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, grab);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(view.get(), grab + (drop - grab) * step / 5);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, drop);
    QVERIFY(!moved.isEmpty());
    const int64_t landed = moved.last().at(0).toLongLong();
    const double pixel = 10e6 / view->width(); // microseconds across one pixel
    QVERIFY2(std::abs(landed - view->timeAt(drop.x())) <= pixel,
             qPrintable(QStringLiteral("%1 for %2").arg(landed).arg(view->timeAt(drop.x()))));
    QVERIFY(std::abs(landed - to * 1e6) <= pixel);
    QCOMPARE(start ? view->markIn() : view->markOut(), landed);
    QVERIFY(played.isEmpty()); // a drag is no click
}

void tst_WaveformView::handlesNeverCross()
{
    QSignalSpy movedIn(view.get(), &WaveformView::markInMoved);
    const int y = view->height() / 2;
    const QPoint grab(qRound(view->xAt(view->markIn())), y);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(view.get(), QPoint(qRound(view->xAt(9000000)), y));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(qRound(view->xAt(9000000)), y));
    QVERIFY(view->markIn() < view->markOut());
    QCOMPARE(view->markOut(), int64_t(3500000));
    QCOMPARE(movedIn.last().at(0).toLongLong(), view->markIn());
    // And the end, dragged before the start, stops after it.
    const QPoint grabEnd(qRound(view->xAt(view->markOut())), y);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, grabEnd);
    QTest::mouseMove(view.get(), QPoint(5, y));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(5, y));
    QVERIFY(view->markOut() > view->markIn());
}

void tst_WaveformView::clickPlaysFromThere()
{
    QSignalSpy played(view.get(), &WaveformView::playFrom);
    const QPoint at(qRound(view->xAt(6200000)), view->height() / 2);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    QCOMPARE(played.size(), 1);
    QVERIFY(std::abs(played.first().at(0).toLongLong() - 6200000) <= 10e6 / view->width());
    QCOMPARE(view->markIn(), int64_t(2500000)); // the marks stay
}

void tst_WaveformView::wheelZoomsAboutThePointer()
{
    const QPointF pointer(300, 40);
    const int64_t under = view->timeAt(pointer.x());
    const auto turn = [&](QPoint delta, Qt::KeyboardModifiers modifiers = {}) {
        QWheelEvent wheel(pointer, view->mapToGlobal(pointer), QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
    };
    turn(QPoint(0, 120));
    QVERIFY(view->viewEnd() - view->viewStart() < 10000000);
    QVERIFY(std::abs(view->timeAt(pointer.x()) - under) <= 10e6 / view->width()); // what was under it stays
    for (int i = 0; i < 40; ++i)
        turn(QPoint(0, 120));
    QCOMPARE(view->viewEnd() - view->viewStart(), WaveformView::narrowest);
    for (int i = 0; i < 60; ++i)
        turn(QPoint(0, -120));
    QCOMPARE(view->viewStart(), int64_t(0)); // the whole recording, no further
    QCOMPARE(view->viewEnd(), int64_t(10000000));
    view->showRange(2000000, 4000000);
    turn(QPoint(0, -120), Qt::ShiftModifier); // scrolls: later by a tenth
    QCOMPARE(view->viewEnd() - view->viewStart(), int64_t(2000000));
    QVERIFY(view->viewStart() > 2000000);
}

LENMOSS_TEST_MAIN(tst_WaveformView)
#include "tst_waveformview.moc"
