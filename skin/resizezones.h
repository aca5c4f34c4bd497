#ifndef RESIZEZONES_H
#define RESIZEZONES_H

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

// The arithmetic of moving and resizing a frameless window by its frame:
// which part of the window lies under the pointer, and where a drag puts
// the window. Plain functions, checked without a screen.
namespace resizezones {

// The values are those the resize handler keeps in its zone member.
enum Zone {
    Nowhere = 0,
    TopLeft = 1,
    BottomRight = 2,
    BottomLeft = 3,
    TopRight = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    Inside = 9
};

// Borders up to 9 pixels wide resize over their whole width, wider ones
// over half of it.
int edgeRangeFor(int borderWidth);

// The zone at pos (window coordinates) of a window of the given size.
Zone zoneAt(QPoint pos, QSize window, int edgeRange);

Qt::CursorShape cursorFor(Zone zone);

// The smallest size the widget's layout allows: its minimum size where one
// is set, otherwise what its size hints and size policy ask for.
QSize smartMinimumSize(const QWidget* widget);

// The window's new geometry while a drag in zone goes on: global is the
// pointer's position on the screen, grabOffset the press position in the
// window, grabOffsetToCorner the window's bottom-right pixel minus it.
// The sides not dragged stay where they are; the size stays in [min, max].
QRect draggedGeometry(Zone zone, const QRect& current, QPoint global, QPoint grabOffset,
                      QPoint grabOffsetToCorner, QSize min, QSize max);

} // namespace resizezones

#endif // RESIZEZONES_H
