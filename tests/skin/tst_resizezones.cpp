/*
 * Checks the pure geometry helpers of resizezones without any window. It covers how wide the
 * resize edge is for a given border, which zone a window-local point falls in, which cursor shape
 * each zone gets, and what geometry a drag from a zone produces. The drag rows all start from 400
 * x 300 at (100, 100) with a 144 x 36 minimum, the same window the frame resize handler tests use.
 */
#include "resizezones.h"
#include "testmain.h"

#include <QTest>

using namespace resizezones;

// Registers Zone as a metatype so it can be a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(resizezones::Zone)

class tst_ResizeZones : public QObject
{
    Q_OBJECT

private slots:
    void edgeRange_data();
    void edgeRange();
    void zones_data();
    void zones();
    void cursors();
    void drag_data();
    void drag();
};

void tst_ResizeZones::edgeRange_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("range");
    QTest::newRow("no template") << 0 << 0;
    // Borders up to 9 give their whole width as the range. From 10 on the range is half the
    // border, rounded down, so 21 gives 10.
    QTest::newRow("4") << 4 << 4;
    QTest::newRow("8: whole width") << 8 << 8;
    QTest::newRow("9: whole width") << 9 << 9;
    QTest::newRow("10: half") << 10 << 5;
    QTest::newRow("12: half") << 12 << 6;
    QTest::newRow("21: half, rounded down") << 21 << 10;
}

void tst_ResizeZones::edgeRange()
{
    QFETCH(int, border);
    QFETCH(int, range);
    QCOMPARE(edgeRangeFor(border), range);
}

void tst_ResizeZones::zones_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Zone>("zone");

    // A 400 x 300 window.
    QTest::newRow("top-left") << 8 << QPoint(0, 0) << TopLeft;
    // The range is inclusive: (8, 8) with range 8 is still the corner, and one pixel to the right,
    // (9, 8) is the top edge.
    QTest::newRow("top-left, inner end") << 8 << QPoint(8, 8) << TopLeft;
    QTest::newRow("top, next to the corner") << 8 << QPoint(9, 8) << Top;
    // y 5 lies in the title bar but within 8 of the top, so it resizes instead of moving.
    QTest::newRow("top: 5 below the edge in the title bar") << 8 << QPoint(200, 5) << Top;
    QTest::newRow("inside: 10 below the edge") << 8 << QPoint(200, 10) << Inside;
    QTest::newRow("top-right") << 8 << QPoint(392, 0) << TopRight;
    QTest::newRow("bottom-left") << 8 << QPoint(0, 292) << BottomLeft;
    QTest::newRow("bottom-right") << 8 << QPoint(399, 299) << BottomRight;
    QTest::newRow("left") << 8 << QPoint(8, 150) << Left;
    // On the right the zone starts at 400 - 8 = 392, so x 391 is inside while x 392 is already the
    // right edge.
    QTest::newRow("right") << 8 << QPoint(392, 150) << Right;
    QTest::newRow("bottom") << 8 << QPoint(200, 292) << Bottom;
    QTest::newRow("inside, next to the right edge") << 8 << QPoint(391, 150) << Inside;
    // Points beyond the window are not Nowhere: x 500, past the 400-wide window, still maps to
    // Right.
    QTest::newRow("outside on the right counts as right") << 8 << QPoint(500, 150) << Right;
    // With range 6, x 7 is past the left edge zone.
    QTest::newRow("range 6") << 6 << QPoint(7, 150) << Inside;
    // With range 0 the first row and column still resize, but the last column 399 and last row 299
    // do not, so the zones are not symmetric.
    QTest::newRow("range 0: top row") << 0 << QPoint(200, 0) << Top;
    QTest::newRow("range 0: left column") << 0 << QPoint(0, 150) << Left;
    QTest::newRow("range 0: top-left pixel") << 0 << QPoint(0, 0) << TopLeft;
    QTest::newRow("range 0: last column moves") << 0 << QPoint(399, 150) << Inside;
    QTest::newRow("range 0: last row moves") << 0 << QPoint(200, 299) << Inside;
}

void tst_ResizeZones::zones()
{
    QFETCH(int, range);
    QFETCH(QPoint, pos);
    QFETCH(Zone, zone);
    QCOMPARE(zoneAt(pos, {400, 300}, range), zone);
}

void tst_ResizeZones::cursors()
{
    // Opposite corners share a diagonal cursor and both edges of an axis share that axis's cursor,
    // while Inside and Nowhere both keep the arrow.
    QCOMPARE(cursorFor(TopLeft), Qt::SizeFDiagCursor);
    QCOMPARE(cursorFor(BottomRight), Qt::SizeFDiagCursor);
    QCOMPARE(cursorFor(BottomLeft), Qt::SizeBDiagCursor);
    QCOMPARE(cursorFor(TopRight), Qt::SizeBDiagCursor);
    QCOMPARE(cursorFor(Top), Qt::SizeVerCursor);
    QCOMPARE(cursorFor(Bottom), Qt::SizeVerCursor);
    QCOMPARE(cursorFor(Left), Qt::SizeHorCursor);
    QCOMPARE(cursorFor(Right), Qt::SizeHorCursor);
    QCOMPARE(cursorFor(Inside), Qt::ArrowCursor);
    QCOMPARE(cursorFor(Nowhere), Qt::ArrowCursor);
}

void tst_ResizeZones::drag_data()
{
    QTest::addColumn<Zone>("zone");
    QTest::addColumn<QPoint>("press"); // in the window
    QTest::addColumn<QPoint>("to");    // pointer on the screen
    QTest::addColumn<QSize>("max");
    QTest::addColumn<QRect>("result");

    // The window: 400 x 300 at (100, 100); minimum 144 x 36.
    const QSize noMax(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // toCorner is (0, 0) for this press, so the pointer at (600, 500) becomes the bottom-right
    // pixel. The right side is 600 and the width is 600 - 100 + 1 = 501.
    QTest::newRow("bottom-right out") << BottomRight << QPoint(399, 299) << QPoint(600, 500) << noMax
                                      << QRect(100, 100, 501, 401);
    QTest::newRow("bottom-right in, stops at the minimum")
        << BottomRight << QPoint(399, 299) << QPoint(150, 120) << noMax << QRect(100, 100, 144, 36);
    // A maximum of 450 x 350 clamps growth the same way the minimum clamps shrinking.
    QTest::newRow("bottom-right out, stops at the maximum")
        << BottomRight << QPoint(399, 299) << QPoint(800, 800) << QSize(450, 350) << QRect(100, 100, 450, 350);
    // The top-left follows to - press = (150, 170) and the bottom-right stays at (499, 399),
    // giving 350 x 230.
    QTest::newRow("top-left") << TopLeft << QPoint(2, 2) << QPoint(152, 172) << noMax
                              << QRect(150, 170, 350, 230);
    // Both sides clamp to the minimum with the opposite corner fixed: 500 - 144 = 356 and 400 - 36
    // = 364.
    QTest::newRow("top-left past the minimum: bottom-right stays")
        << TopLeft << QPoint(2, 2) << QPoint(600, 600) << noMax << QRect(356, 364, 144, 36);
    // toCorner is (1, 297) here, so the right side goes to 548 + 1 = 549 for a width of 450, and
    // the top goes to 82 - 2 = 80.
    QTest::newRow("top-right") << TopRight << QPoint(398, 2) << QPoint(548, 82) << noMax
                               << QRect(100, 80, 450, 320);
    QTest::newRow("bottom-left") << BottomLeft << QPoint(2, 298) << QPoint(82, 418) << noMax
                                 << QRect(80, 100, 420, 320);
    QTest::newRow("top") << Top << QPoint(200, 2) << QPoint(300, 152) << noMax << QRect(100, 150, 400, 250);
    QTest::newRow("bottom") << Bottom << QPoint(200, 298) << QPoint(300, 448) << noMax
                            << QRect(100, 100, 400, 350);
    QTest::newRow("left") << Left << QPoint(3, 150) << QPoint(203, 250) << noMax << QRect(200, 100, 300, 300);
    QTest::newRow("left past the minimum: right side stays")
        << Left << QPoint(3, 150) << QPoint(480, 250) << noMax << QRect(356, 100, 144, 300);
    // The pointer x 398 is a screen position, not a window position. The right side goes to 398 +
    // 1 = 399, so the width drops to 300, and the vertical move is ignored.
    QTest::newRow("right") << Right << QPoint(398, 150) << QPoint(398, 250) << noMax
                           << QRect(100, 100, 300, 300);
    // Moving places the window at to - press: (350, 40) - (200, 15) = (150, 25).
    QTest::newRow("move") << Inside << QPoint(200, 15) << QPoint(350, 40) << noMax << QRect(150, 25, 400, 300);
    // Nothing keeps a moved window on the screen: (-50, -5) - (200, 15) = (-250, -20).
    QTest::newRow("move off the screen") << Inside << QPoint(200, 15) << QPoint(-50, -5) << noMax
                                         << QRect(-250, -20, 400, 300);
    // Nowhere leaves the geometry as it was.
    QTest::newRow("nowhere") << Nowhere << QPoint(200, 15) << QPoint(350, 40) << noMax
                             << QRect(100, 100, 400, 300);
}

void tst_ResizeZones::drag()
{
    QFETCH(Zone, zone);
    QFETCH(QPoint, press);
    QFETCH(QPoint, to);
    QFETCH(QSize, max);
    const QRect g0(100, 100, 400, 300);
    // The offset from the press to the window's bottom-right pixel, for example (1, 297) for a
    // press at (398, 2).
    const QPoint toCorner = QPoint(399, 299) - press;
    QFETCH(QRect, result);
    QCOMPARE(draggedGeometry(zone, g0, to, press, toCorner, {144, 36}, max), result);
}

LENMOSS_TEST_MAIN(tst_ResizeZones)
#include "tst_resizezones.moc"
