/*
 * Sizes and paints the bar under the picture. fitText measures the grid's first row (text beside
 * the slider) and the tallest item below it, then grows the bar past designHeight only when they
 * do not fit, putting the slack in the grid's top margin. changeEvent reruns it on each font or
 * style change, so the grid must already be set on the bar.
 */
#include "controlbar.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

ControlBar::ControlBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(designHeight);
}

void ControlBar::fitText()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    // Without a grid layout nothing is measured and the height stays as it is.
    if (!grid)
        return;
    // The first row holds text (the times, the sentence) beside the
    // slider; every row below, the strip's buttons.
    int line = fontMetrics().height();
    int below = 0;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        const int tall = grid->itemAt(i)->sizeHint().height(); // a fixed height counts; hidden, none
        if (row == 0)
            line = std::max(line, tall);
        else
            below = std::max(below, tall);
    }
    const int spacing = std::max(0, grid->verticalSpacing());
    QMargins margins = grid->contentsMargins();
    constexpr int leastTop = 2;
    const int content = line + spacing + below + margins.bottom();
    const int height = std::max(designHeight, leastTop + content);
    margins.setTop(height - content);
    grid->setContentsMargins(margins);
    setFixedHeight(height);
}

void ControlBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
}

void ControlBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0, 0, 0));
    gradient.setColorAt(1, QColor(19, 126, 182));
    painter.fillRect(event->rect(), gradient);
}
