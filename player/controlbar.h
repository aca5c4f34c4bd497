#ifndef CONTROLBAR_H
#define CONTROLBAR_H

#include <QWidget>

// The bar below the picture: a gradient from black to blue, 50 pixels
// high, holding the time labels, the seek slider and the button strip.
class ControlBar : public QWidget
{
    Q_OBJECT
public:
    explicit ControlBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif // CONTROLBAR_H
