#ifndef BUTTONSTRIP_H
#define BUTTONSTRIP_H

#include "controlzones.h"

#include <QPixmap>
#include <QVector>
#include <QWidget>

#include <optional>

// The button strip below the picture: one widget that paints every command
// button, the volume bar and the editor button from the skin's images, and
// turns presses at fixed places into signals. The places follow the strip's
// width (controlzones); hovering shows the name of the button as tool tip.
// From the keyboard Tab walks its controls one by one (a frame shows the one
// with the keyboard), Space or Return presses it, Up and Down turn the volume
// and the speed. Clicks give it no keyboard focus: Space then stays the
// player's play and stop.
class ButtonStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonStrip(QWidget* parent = nullptr);

    double volumeKnob() const { return volumePos; }
    double shownSpeed() const { return speed; }
    // The volume the knob stands for, 0 to 1, and whether it is silenced.
    double volume() const;
    bool isMuted() const { return muted; }
    // The control that has the keyboard; none before Tab reached one.
    std::optional<controlzones::Control> focusedControl() const;
    // A control as a screen reader names it ("Play", "Volume") and what it
    // does (its tool tip).
    QString controlName(controlzones::Control control) const;
    static QString controlDescription(controlzones::Control control);
    // A control's tip: what it does and its keys (the learner's).
    QString toolTipOf(const controlzones::Zone& zone) const;
    // How far the arrows jump, in seconds, as their names say.
    void setJumpSeconds(int seconds) { jump = seconds; }
    // The control pressed, as by a click or by Space (the speed's menu
    // opens, the volume is silenced or heard again).
    void pressControl(controlzones::Control control);

public slots:
    void playIcon(bool playing);
    void showSpeed(double shown);
    // A tenth of the range louder (+1) or quieter (-1); it ends the silence.
    void stepVolume(int steps);
    // Silenced, or back to the knob's volume.
    void toggleMute();
    // The knob at `volume` (0 to 1, held there), heard.
    void setVolume(double volume);

signals:
    // A button was pressed (clicked, or Space on it): its command, for the
    // window to run. Mute too: the window silences the strip.
    void commanded(practice::Command command);
    void volumeChanged(double left, double right);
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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Tells assistive technology what changed on a control.
    void announce(controlzones::Control control, int change) const;
    void trigger(controlzones::Control control, double x);
    // The knob at `x`; its volume, where the caller knows it (else read
    // from where the knob is).
    void setVolumeAt(double x, std::optional<double> volume = std::nullopt);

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
    int jump = 30; // seconds
    bool laidOut = false; // resized once: width() is the strip's own
    bool muted = false;
    bool playing = false;
    int focused = -1; // in controlzones::tabOrder(); -1: none yet
};

#endif // BUTTONSTRIP_H
