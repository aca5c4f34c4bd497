/*
 * Pure geometry for dragging a frameless window by its frame, with no state of its own.
 * edgeRangeFor turns a border width into the band the pointer resizes from, zoneAt classifies a
 * window-relative point with that band, and cursorFor picks the arrow for the zone.
 * draggedGeometry maps the pointer's screen position during a drag in that zone to the window's
 * new rectangle. smartMinimumSize works out a widget's layout minimum from its hints, policy and
 * explicit limits.
 */
#include "resizezones.h"

#include <QSizePolicy>
#include <QWidget>

namespace resizezones {

int edgeRangeFor(int borderWidth)
{
    // Example: a border of 8 gives half 4, under 5, so all 8 pixels count; a border of 12 gives 6.
    const int half = borderWidth / 2;
    return half < 5 ? borderWidth : half;
}

Zone zoneAt(QPoint pos, QSize window, int edgeRange)
{
    const int x = pos.x();
    const int y = pos.y();
    const int w = window.width();
    const int h = window.height();
    const int r = edgeRange;
    // Corners are tested before sides, so a point in two bands is a corner. The tests are
    // one-sided, so a point past an edge, negative coordinates included, still lands in that
    // edge's band. With r = 5 and a 100x80 window, (3, 78) is BottomLeft.
    if (y <= r && x <= r)
        return TopLeft;
    if (y >= h - r && x >= w - r)
        return BottomRight;
    if (y >= h - r && x <= r)
        return BottomLeft;
    if (y <= r && x >= w - r)
        return TopRight;
    if (y <= r)
        return Top;
    if (y >= h - r)
        return Bottom;
    if (x <= r)
        return Left;
    if (x >= w - r)
        return Right;
    if (QRect(QPoint(0, 0), window).contains(pos))
        return Inside;
    return Nowhere;
}

Qt::CursorShape cursorFor(Zone zone)
{
    switch (zone) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case BottomLeft:
    case TopRight:
        return Qt::SizeBDiagCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Nowhere:
    case Inside:
        break;
    }
    return Qt::ArrowCursor;
}

QSize smartMinimumSize(const QWidget* widget)
{
    // The rule the toolkit's layouts apply to a widget's minimum size.
    const QSize hint = widget->sizeHint();
    const QSize minHint = widget->minimumSizeHint();
    const QSizePolicy policy = widget->sizePolicy();
    QSize s(0, 0);
    // Ignored leaves 0; a policy that may shrink takes the minimum hint, any other the larger
    // hint. Example: with hint 200x100 and minimum hint 150x80, Preferred gives 150x80 and Fixed
    // gives 200x100.
    if (policy.horizontalPolicy() != QSizePolicy::Ignored) {
        if (policy.horizontalPolicy() & QSizePolicy::ShrinkFlag)
            s.setWidth(minHint.width());
        else
            s.setWidth(qMax(hint.width(), minHint.width()));
    }
    if (policy.verticalPolicy() != QSizePolicy::Ignored) {
        if (policy.verticalPolicy() & QSizePolicy::ShrinkFlag)
            s.setHeight(minHint.height());
        else
            s.setHeight(qMax(hint.height(), minHint.height()));
    }
    s = s.boundedTo(widget->maximumSize());
    const QSize minSize = widget->minimumSize();
    // An explicit minimum replaces the value per axis, even above the maximum applied just before;
    // invalid hints of -1 end as 0 on the last line.
    if (minSize.width() > 0)
        s.setWidth(minSize.width());
    if (minSize.height() > 0)
        s.setHeight(minSize.height());
    return s.expandedTo(QSize(0, 0));
}

QRect draggedGeometry(Zone zone, const QRect& g0, QPoint global, QPoint grabOffset,
                      QPoint grabOffsetToCorner, QSize min, QSize max)
{
    const QPoint p = global + grabOffsetToCorner; // new bottom-right
    const QPoint q = global - grabOffset;         // new top-left
    // A size taken from the new top-left, and the top-left that goes with
    // it when the right and bottom sides stay in place.
    const QSize s = QSize(g0.right() - q.x() + 1, g0.bottom() - q.y() + 1).expandedTo(min).boundedTo(max);
    // m comes from the clamped size, so a limit stops the moving side and never pushes the fixed
    // one. With g0 from (100,100) to (399,299) and q = (85,90), s is 315x210 and m equals q; with
    // a minimum width of 320, m.x becomes 80.
    const QPoint m(g0.right() - s.width() + 1, g0.bottom() - s.height() + 1);

    QRect r;
    switch (zone) {
    case TopLeft:
        r = QRect(m, g0.bottomRight());
        break;
    case BottomRight:
        r = QRect(g0.topLeft(), p);
        break;
    case BottomLeft:
        r = QRect(QPoint(m.x(), g0.top()), QPoint(g0.right(), p.y()));
        break;
    case TopRight:
        r = QRect(QPoint(g0.left(), m.y()), QPoint(p.x(), g0.bottom()));
        break;
    case Top:
        r = QRect(QPoint(g0.left(), m.y()), g0.bottomRight());
        break;
    case Bottom:
        r = QRect(g0.topLeft(), QPoint(g0.right(), p.y()));
        break;
    case Left:
        r = QRect(QPoint(m.x(), g0.top()), g0.bottomRight());
        break;
    case Right:
        r = QRect(g0.topLeft(), QPoint(p.x(), g0.bottom()));
        break;
    case Inside:
        r = QRect(q, g0.size());
        break;
    case Nowhere:
        return g0;
    }
    // Sides moved through m already keep the limits; a side moved through p is limited here with
    // the top-left fixed, so the bottom or right side gives.
    r.setSize(r.size().expandedTo(min).boundedTo(max));
    return r;
}

} // namespace resizezones
