#ifndef CONTROLWIDGET_H
#define CONTROLWIDGET_H

#include <QWidget>

// The bar below the picture: a gradient from black to blue, 50 pixels
// high, holding the time labels, the seek slider and the button strip.
class ControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ControlWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif // CONTROLWIDGET_H
