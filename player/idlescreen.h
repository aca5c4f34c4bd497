#ifndef IDLESCREEN_H
#define IDLESCREEN_H

#include <QRectF>
#include <QWidget>

// The idle screen: black, the splash in the middle and an open button
// below it. Pressing the button or double-clicking anywhere asks the main
// window to open a file; from the keyboard the button takes the focus (Tab)
// and Space or Return presses it.
class IdleScreen : public QWidget
{
    Q_OBJECT
public:
    explicit IdleScreen(QWidget* parent = nullptr);

    // Where the splash and the button are drawn, and where a press counts
    // as one on the button, for a screen of the given size.
    static QPoint splashPosition(int width, int height);
    static QPoint buttonPosition(int width, int height);
    static bool onButton(QPointF point, double width, double height);

signals:
    void click();
    void doubleClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

#endif // IDLESCREEN_H
