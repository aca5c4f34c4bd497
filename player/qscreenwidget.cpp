/*
 * Idle screen shown in place of the video: it paints a black field with a splash image and an open
 * button centred on it, and turns presses on that button, or left double clicks anywhere, into
 * signals.
 */
#include "qscreenwidget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

QScreenWidget::QScreenWidget(QWidget* parent)
    : QWidget(parent)
{
}

// Top-left of the splash image, 131 px left of and 50 px above the centre; for 640 by 480 it is
// (189, 190).
QPoint QScreenWidget::splashPosition(int width, int height)
{
    return {width / 2 - 131, height / 2 - 50};
}

QPoint QScreenWidget::buttonPosition(int width, int height)
{
    return {width / 2 - 45, height / 2 + 35};
}

// True inside the 90 by 25 px box that buttonPosition starts, edges included; for 640 by 480 that
// is x 275 to 365 and y 275 to 300.
bool QScreenWidget::onButton(QPointF point, double width, double height)
{
    return point.x() >= width / 2 - 45 && point.x() <= width / 2 + 45 && point.y() >= height / 2 + 35
           && point.y() <= height / 2 + 60;
}

void QScreenWidget::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, area.height());
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(area, gradient);
    // Read at every paint, so a changed skin shows at once.
    painter.drawPixmap(splashPosition(area.width(), area.height()),
                       QPixmap(QStringLiteral("./skin/default/images/quorvscreen.png")));
    painter.drawPixmap(buttonPosition(area.width(), area.height()),
                       QPixmap(QStringLiteral("./skin/default/images/open_button.png")));
}

void QScreenWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A press with any button counts, but only on the button.
    if (!onButton(event->position(), width(), height()))
        return;
    update();
    emit click();
}

void QScreenWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    update();
    emit doubleClick();
}
