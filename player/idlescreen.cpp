/*
 * Draws the idle screen and turns a press on its open button, a left double-click anywhere, or
 * Space/Return while focused into the click and doubleClick signals. The three static helpers
 * share the same offsets from the centre, so drawing and hit-testing agree for any size. Focus
 * changes only repaint, so the keyboard frame appears or vanishes.
 */
#include "idlescreen.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

IdleScreen::IdleScreen(QWidget* parent)
    : QWidget(parent)
{
    // Tab and clicks give this widget the keyboard, which keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
}

QPoint IdleScreen::splashPosition(int width, int height)
{
    // For a 640×480 screen: (320 − 131, 240 − 50) = (189, 190).
    return {width / 2 - 131, height / 2 - 50};
}

QPoint IdleScreen::buttonPosition(int width, int height)
{
    // The button's box is 90×25 from here, the same box onButton tests and the focus frame
    // surrounds. For 640×480 it starts at (275, 275).
    return {width / 2 - 45, height / 2 + 35};
}

bool IdleScreen::onButton(QPointF point, double width, double height)
{
    // For 640×480: x from 275 to 365 and y from 275 to 300 count.
    return point.x() >= width / 2 - 45 && point.x() <= width / 2 + 45 && point.y() >= height / 2 + 35
           && point.y() <= height / 2 + 60;
}

void IdleScreen::paintEvent(QPaintEvent* event)
{
    // Laid out from the whole widget: a repaint of a part of it only clips.
    const QRect area = rect();
    QPainter painter(this);
    // Lays out against the whole rect but paints only the region asked for.
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::black);
    // Read at every paint, so a changed skin shows at once.
    painter.drawPixmap(splashPosition(area.width(), area.height()),
                       QPixmap(QStringLiteral("./skin/default/images/quorvscreen.png")));
    painter.drawPixmap(buttonPosition(area.width(), area.height()),
                       QPixmap(QStringLiteral("./skin/default/images/open_button.png")));
    if (hasFocus()) { // the button has the keyboard: a frame around it
        const QPoint at = buttonPosition(area.width(), area.height());
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::white, 1));
        // A one-pixel frame drawn about three pixels outside the 90×25 button.
        painter.drawRect(QRect(at, QSize(90, 25)).adjusted(-3, -3, 2, 2));
    }
}

void IdleScreen::keyPressEvent(QKeyEvent* event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is ignored so the keypad's Enter counts; any other modifier leaves the
    // key to the parent.
    if (!press || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        event->ignore();
        return;
    }
    emit click();
}

void IdleScreen::focusInEvent(QFocusEvent* event)
{
    // Repaints so the frame follows the focus.
    update();
    QWidget::focusInEvent(event);
}

void IdleScreen::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void IdleScreen::mousePressEvent(QMouseEvent* event)
{
    // Accepted even off the button, so the press does not go on to the parent.
    event->accept();
    if (!onButton(event->position(), width(), height()))
        return;
    update();
    emit click();
}

void IdleScreen::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    update();
    emit doubleClick();
}
