#include "controlbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>

ControlBar::ControlBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(50);
}

void ControlBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0, 0, 0));
    gradient.setColorAt(1, QColor(19, 126, 182));
    painter.fillRect(event->rect(), gradient);
}
