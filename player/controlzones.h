#ifndef CONTROLZONES_H
#define CONTROLZONES_H

// The arithmetic of the button strip, apart from any widget: where each
// image is drawn, which zone a press or a hover falls in, and the volume
// value of a point on the volume bar.

#include "command.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QVector>

#include <optional>

namespace controlzones {

// The strip's controls, each at its place. Most give a command
// (commandOf); the volume bar and the speed take a value.
enum class Control {
    PlayPause,
    CloseRecording,
    Forward30,
    Back30,
    MarkInEarlier,
    MarkInHere,
    MarkInLater,
    MarkOutEarlier,
    MarkOutHere,
    MarkOutLater,
    ClearMarks,
    LoopToMarkIn,
    LoopFromMarkOut,
    Mute,
    Volume,
    Editor,
    Speed,
};

// The command a press on `control` gives; none for the volume bar and
// the speed, which take a value.
std::optional<practice::Command> commandOf(Control control);

// A closed range, or half open at the top.
struct Range {
    double low = 0.0;
    double high = 0.0;
    bool highOpen = false;
    bool contains(double v) const { return v >= low && (highOpen ? v < high : v <= high); }
};

struct Zone {
    Control control;
    Range pressX, pressY;
    Range hoverX, hoverY;
    const char* toolTip; // untranslated, context "ButtonStrip"
};

// Every zone of a strip of the given size, in the order presses and
// hovers are tested.
QVector<Zone> zones(double width, double height);
// The commands a press at `point` gives, in order (zones overlap).
QVector<Control> pressedAt(QPointF point, double width, double height);
// The tool tip the strip shows after a move to `point`: that of the last
// hover zone containing it, or null where there is none.
const char* toolTipAt(QPointF point, double width, double height);
// The volume bar runs from 5 width / 6 over this many pixels.
constexpr double volumeBarLength = 50.0;
// The narrowest strip whose buttons lie apart from each other.
constexpr int minimumWidth = 560;
// Volume of a press at x on the volume bar: 0 at its start, 1 at its end,
// and held at those values beyond them (the press zone is wider).
double volumeAt(double x, double width);
// The volume knob keeps its distance from the start of the bar on resize.
double volumeKnobAfterResize(double knob, int oldWidth, int newWidth);
// The strip's controls as Tab walks them: left to right.
QVector<Control> tabOrder();
// The place of a control on a strip of the given size, the whole height
// of the strip (where its focus is drawn).
QRect controlRect(Control control, int width, int height);
// The speed's place on the strip: its text, left of the backward button.
QRect speedRect(int width, int height);
// Top-left corner of each image as painted, for a strip of the given size.
QPoint imagePosition(Control control, int width, int height);

} // namespace controlzones

#endif // CONTROLZONES_H
