/*
 * Keeps the knob and both flags as pixel x positions: the setters multiply a fraction by the
 * current width, a resize rescales all three, and painting only reads them. A left press or drag
 * inside the bar moves the knob and reports its fraction. A setter called while the widget has no
 * width yet stores 0.
 */
#include "segmentslider.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QPen squarePen(const QColor& colour, int width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

SegmentSlider::SegmentSlider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(8);
    // Reached by Tab, it shows it has the keyboard; the arrow keys, Home
    // and the rest stay the player's (30 s back and on, the beginning).
    setFocusPolicy(Qt::TabFocus);
}

// Example: a knob at 100 px on a 200 px bar lands at 200 px when the bar grows to 400 px.
double SegmentSlider::scaledOnResize(double pos, int oldWidth, int newWidth)
{
    if (oldWidth <= 0)
        return pos;
    return pos * newWidth / oldWidth;
}

void SegmentSlider::setValue(double x)
{
    // At a width of 400 px, 0.25 puts the knob at 100 px; resetMark puts both flags back at 0, the
    // whole bar.
    valuePos = width() * x;
    update();
}

void SegmentSlider::setMarkInFlag(double x)
{
    markInPos = width() * x;
    update();
}

void SegmentSlider::setMarkOutFlag(double x)
{
    markOutPos = width() * x;
    update();
}

void SegmentSlider::resetMark()
{
    markInPos = 0.0;
    markOutPos = 0.0;
    update();
}

void SegmentSlider::paintEvent(QPaintEvent* event)
{
    // Laid out from the whole slider: a repaint of a part of it only clips,
    // and painting changes nothing.
    const int w = width();
    const int h = height();
    // Mark out 0 stands for the right edge, so an unset loop spans the whole bar, and the band
    // below is drawn only when either end differs from the edges.
    const double outX = markOutPos == 0.0 ? w : markOutPos;
    const double inX = markInPos == w ? 0.0 : markInPos;

    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    // With the fixed height of 8: a black track 8 px thick, white and gray halves 4 px thick once
    // the knob has left 0, a band in two strips 2 and 6 px thick, and a knob reaching 2 px to each
    // side of its position.
    painter.fillRect(rect(), Qt::gray);
    painter.setPen(squarePen(Qt::black, h));
    painter.drawLine(w, h / 2, 0, h / 2);
    if (valuePos != 0.0) {
        painter.setPen(squarePen(Qt::white, h / 2));
        painter.drawLine(w, h / 4, 0, h / 4);
        painter.setPen(squarePen(Qt::gray, h / 2));
        painter.drawLine(w, 3 * h / 4, 0, 3 * h / 4);
    }
    if (inX != 0.0 || outX != w) {
        painter.setPen(squarePen(QColor(168, 169, 101), h / 4));
        painter.drawLine(static_cast<int>(outX + h / 4), h / 8, static_cast<int>(inX - h / 4), h / 8);
        painter.setPen(squarePen(QColor(209, 201, 134), 3 * h / 4));
        painter.drawLine(static_cast<int>(outX), 5 * h / 8, static_cast<int>(inX), 5 * h / 8);
    }
    if (valuePos != 0.0 && valuePos != w) {
        const int left = static_cast<int>(valuePos - h / 4);
        const int right = static_cast<int>(valuePos + h / 4);
        painter.setPen(squarePen(knobUpperColor, h / 2));
        painter.drawLine(left, h / 4, right, h / 4);
        painter.setPen(squarePen(knobLowerColor, h / 2));
        painter.drawLine(left, 3 * h / 4, right, 3 * h / 4);
    }
    // Focus in and focus out both repaint, so this one-pixel frame appears and goes with the
    // keyboard; antialiasing is off so it stays sharp.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SegmentSlider::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void SegmentSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void SegmentSlider::resizeEvent(QResizeEvent* event)
{
    const int oldWidth = event->oldSize().width();
    const int newWidth = event->size().width();
    valuePos = scaledOnResize(valuePos, oldWidth, newWidth);
    markInPos = scaledOnResize(markInPos, oldWidth, newWidth);
    markOutPos = scaledOnResize(markOutPos, oldWidth, newWidth);
    update();
}

void SegmentSlider::mousePressEvent(QMouseEvent* event)
{
    pointerAt(event);
}

void SegmentSlider::mouseMoveEvent(QMouseEvent* event)
{
    pointerAt(event);
}

void SegmentSlider::pointerAt(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Only the left button held alone, within the bar edges included; on a 480 px bar a press at x
    // 120 reports 0.25.
    if (event->buttons() != Qt::LeftButton || p.x() < 0 || p.x() > width() || p.y() < 0 || p.y() > height())
        return;
    valuePos = p.x();
    update();
    emit valueChanged(p.x() / width());
}
