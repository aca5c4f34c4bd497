#ifndef BUTTONSTRIP_H
#define BUTTONSTRIP_H

#include "controlzones.h"

#include <QPixmap>
#include <QWidget>

// The button strip below the picture: one widget that paints every command
// button, the volume bar and the editor button from the skin's images, and
// turns presses at fixed places into signals. The places follow the strip's
// width (controlzones); hovering shows the name of the button as tool tip.
class ButtonStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonStrip(QWidget* parent = nullptr);

    double volumeKnob() const { return volumePos; }
    double shownSpeed() const { return speed; }

public slots:
    void playIcon(bool playing);
    void showSpeed(double shown);

signals:
    void playPause();
    void stop();
    void setMarkInSignal();
    void setMarkOut();
    void forward();
    void backward();
    void resetMark();
    void volumeChanged(double left, double right);
    void resetMarkIn();
    void resetMarkOut();
    void startSharpL();
    void startSharpR();
    void endSharpL();
    void endSharpR();
    void controlEditor();
    // The speed was clicked: a choice of speeds opens at `where` (global).
    void speedMenu(const QPoint& where);
    // The wheel over the speed: one step slower (-1) or faster (+1).
    void speedStep(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void trigger(controlzones::Command command, double x);
    void setVolumeAt(double x);

    double speed = 1.0;
    QPixmap playImage;
    QPixmap stopImage;
    QPixmap forwardImage;
    QPixmap backwardImage;
    QPixmap sharpLeftImage;
    QPixmap sharpRightImage;
    QPixmap loopStartImage;
    QPixmap loopEndImage;
    QPixmap cancelLoopImage;
    QPixmap loopToEndImage;
    QPixmap loopFromBeginImage;
    QPixmap volumeImage;
    QPixmap editorImage;
    double volumePos = 25.0;
};

#endif // BUTTONSTRIP_H
