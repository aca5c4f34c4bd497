#ifndef SEGMENTSLIDER_H
#define SEGMENTSLIDER_H

#include <QColor>
#include <QWidget>

// The thin bar of the control bar: the playback position as a two-tone
// knob and the A-B loop as a band between two flags. It knows nothing of
// time: it keeps pixel positions, takes fractions of its width and reports
// the fraction pressed or dragged at with the left button.
class SegmentSlider : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentSlider(QWidget* parent = nullptr);

    double value() const { return valuePos; }
    double markInFlag() const { return markInPos; }
    double markOutFlag() const { return markOutPos; }

    // A position kept as a fraction of the width over a resize; nothing
    // moves on the first resize of a new widget (old width not positive).
    static double scaledOnResize(double pos, int oldWidth, int newWidth);

public slots:
    void setValue(double x);
    void setMarkInFlag(double x);
    void setMarkOutFlag(double x);
    void resetMark();

signals:
    void valueChanged(double fraction);
    void markInChanged(double fraction);
    void markOutChanged(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pointerAt(QMouseEvent* event);

    double valuePos = 0.0;
    double markInPos = 0.0;
    double markOutPos = 0.0; // 0 stands for the right edge
    QColor knobUpperColor{118, 169, 196};
    QColor knobLowerColor{17, 113, 163};
};

#endif // SEGMENTSLIDER_H
