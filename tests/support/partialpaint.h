#ifndef PARTIALPAINT_H
#define PARTIALPAINT_H

#include <QImage>
#include <QRegion>
#include <QWidget>

// Paints only `part` of the widget, as a partial repaint does, and counts
// the pixels there that differ from a paint of the whole widget.
inline int pixelsDifferingInPartialPaint(QWidget& widget, const QRect& part)
{
    QImage whole(widget.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    widget.render(&whole);
    QImage partial(widget.size(), QImage::Format_ARGB32_Premultiplied);
    partial.fill(Qt::transparent);
    widget.render(&partial, part.topLeft(), QRegion(part));
    int differing = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            differing += whole.pixel(x, y) != partial.pixel(x, y);
    }
    return differing;
}

#endif // PARTIALPAINT_H
