#ifndef CONTROLBAR_H
#define CONTROLBAR_H

#include <QWidget>

// The bar below the picture: a gradient from black to blue holding, in a
// grid, a line with the time labels and the seek slider and, below it, the
// button strip. It is 50 pixels high where the font lets the labels fit,
// higher where it does not: the line takes the font's height.
class ControlBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int designHeight = 50;

    explicit ControlBar(QWidget* parent = nullptr);

    // Sized for the line of text and the strip of the grid laid on it
    // (again on every change of font or style).
    void fitText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

#endif // CONTROLBAR_H
