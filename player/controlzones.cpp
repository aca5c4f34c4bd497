/*
 * Holds the strip's geometry as pure functions of its width and height. zones lists each control
 * with a press area, a hover area and an untranslated tip, and pressedAt, toolTipAt, controlRect
 * and tabOrder rebuild that list and scan it. Horizontal anchors sit at a sixth, a half and five
 * sixths of the width, so buttons move with the strip but keep their pixel offsets from their
 * anchor. imagePosition and speedRect give matching paint positions in integer arithmetic.
 */
#include "controlzones.h"

#include <QtGlobal>

#include <algorithm>

namespace controlzones {

QVector<Zone> zones(double width, double height)
{
    const double l = width / 6.0;
    const double m = width / 2.0;
    const double r = 5.0 * width / 6.0;
    const double h = height;
    // Integer half of the height: 25 gives 12, so the volume's band covers y 9 to 15.
    const double half = static_cast<double>(static_cast<int>(height) / 2);
    // inner leaves 7 pixels above and below for the buttons drawn at y 7; full takes the whole
    // height, bounds included.
    const Range inner{7.0, h - 7.0};
    const Range full{0.0, h};
    const auto x = [](double low, double high) { return Range{low, high}; };
    // The upper bound is excluded: x = m - 66 lies outside MarkInEarlier's zones.
    const auto openX = [](double low, double high) { return Range{low, high, true}; };
    // Zones overlap: CloseRecording covers l to l + 24 and Forward30 starts at l + 20, so a press
    // at l + 22 in the inner band yields both, and a hover there shows Forward30's tip. List order
    // thus decides pressedAt's order and which tip wins.
    return {
        {Control::PlayPause, x(l - 30, l - 6), inner, x(l - 30, l - 6), full, QT_TRANSLATE_NOOP("ButtonStrip", "Play / pause (Space, F5)")},
        {Control::CloseRecording, x(l, l + 24), inner, x(l, l + 24), full, QT_TRANSLATE_NOOP("ButtonStrip", "Close the recording (the lesson keeps where you are)")},
        {Control::Forward30, x(l + 20, l + 54), inner, x(l + 20, l + 54), full, QT_TRANSLATE_NOOP("ButtonStrip", "Forward 30 seconds (Right)")},
        {Control::Back30, x(l - 60, l - 36), inner, x(l - 60, l - 36), full, QT_TRANSLATE_NOOP("ButtonStrip", "Back 30 seconds (Left)")},
        {Control::MarkInEarlier, openX(m - 76, m - 66), inner, openX(m - 90, m - 66), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop start earlier (F1)")},
        {Control::MarkInHere, x(m - 60, m - 36), full, x(m - 60, m - 36), full, QT_TRANSLATE_NOOP("ButtonStrip", "Set loop start (F7)")},
        {Control::MarkInLater, x(m - 30, m - 6), inner, x(m - 30, m - 6), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop start later (F2)")},
        {Control::MarkOutEarlier, x(m + 44, m + 54), inner, x(m + 30, m + 54), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop end earlier (F3)")},
        {Control::MarkOutHere, x(m + 60, m + 84), full, x(m + 60, m + 84), full, QT_TRANSLATE_NOOP("ButtonStrip", "Set loop end (F8)")},
        {Control::MarkOutLater, x(m + 90, m + 114), inner, x(m + 90, m + 114), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop end later (F4)")},
        {Control::ClearMarks, x(m, m + 24), full, x(m, m + 24), full, QT_TRANSLATE_NOOP("ButtonStrip", "Cancel loop")},
        {Control::LoopToMarkIn, x(m - 120, m - 96), full, x(m - 120, m - 96), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Loop from the beginning to the loop start (F6)")},
        {Control::LoopFromMarkOut, x(m + 120, m + 144), full, x(m + 120, m + 144), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Loop from the loop end to the end (F9)")},
        {Control::Mute, x(r - 30, r - 6), full, x(r - 30, r - 6), full, QT_TRANSLATE_NOOP("ButtonStrip", "Silence")},
        {Control::Volume, x(r - 3, r + 53), x(half - 3, half + 3), x(r - 3, r + 53), x(half - 3, half + 3),
         QT_TRANSLATE_NOOP("ButtonStrip", "Volume")},
        {Control::Editor, x(width - 30, width - 6), full, x(width - 30, width - 6), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Show or hide the editor")},
        {Control::Speed, x(2, l - 64), full, x(2, l - 64), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Speed: click to choose, or Ctrl+[ slower, Ctrl+] faster, Ctrl+\\ normal")},
    };
}

std::optional<practice::Command> commandOf(Control control)
{
    using C = practice::Command;
    switch (control) {
    case Control::PlayPause: return C::PlayPause;
    case Control::CloseRecording: return C::CloseRecording;
    case Control::Forward30: return C::Forward30;
    case Control::Back30: return C::Back30;
    case Control::MarkInEarlier: return C::MarkInEarlier;
    case Control::MarkInHere: return C::MarkInHere;
    case Control::MarkInLater: return C::MarkInLater;
    case Control::MarkOutEarlier: return C::MarkOutEarlier;
    case Control::MarkOutHere: return C::MarkOutHere;
    case Control::MarkOutLater: return C::MarkOutLater;
    case Control::ClearMarks: return C::ClearMarks;
    case Control::LoopToMarkIn: return C::LoopToMarkIn;
    case Control::LoopFromMarkOut: return C::LoopFromMarkOut;
    case Control::Mute: return C::Mute;
    case Control::Editor: return C::ToggleEditor;
    case Control::Volume:
    case Control::Speed: return std::nullopt;
    }
    return std::nullopt;
}

QVector<Control> pressedAt(QPointF point, double width, double height)
{
    QVector<Control> commands;
    for (const Zone& zone : zones(width, height)) {
        if (zone.pressX.contains(point.x()) && zone.pressY.contains(point.y()))
            commands.append(zone.control);
    }
    return commands;
}

// Each match overwrites tip, so the last containing zone wins; null when none contains the point.
const char* toolTipAt(QPointF point, double width, double height)
{
    const char* tip = nullptr;
    for (const Zone& zone : zones(width, height)) {
        if (zone.hoverX.contains(point.x()) && zone.hoverY.contains(point.y()))
            tip = zone.toolTip;
    }
    return tip;
}

// Example at width 600: the bar starts at 500, x = 525 gives 0.5, x = 497 (inside the press zone
// from r - 3) gives 0 and x = 553 gives 1.
double volumeAt(double x, double width)
{
    const double fromStart = (x - 5.0 * width / 6.0) / volumeBarLength;
    return fromStart < 0.0 ? 0.0 : fromStart > 1.0 ? 1.0 : fromStart;
}

// Resizing from 600 to 720 moves the bar's start from 500 to 600, so a knob at 525 goes to 625.
double volumeKnobAfterResize(double knob, int oldWidth, int newWidth)
{
    // Integer division truncates toward zero: an old width of -1 counts as 0.
    return knob + 5 * newWidth / 6 - 5 * oldWidth / 6;
}

// Controls drawn at y 7 are those whose press band is inner; the full-height buttons start at y 0.
QPoint imagePosition(Control control, int width, int height)
{
    Q_UNUSED(height)
    const int a = width / 6;
    const int b = width / 2;
    const int c = 5 * width / 6;
    switch (control) {
    case Control::PlayPause: return {a - 30, 7};
    case Control::CloseRecording: return {a, 7};
    case Control::Forward30: return {a + 30, 7};
    case Control::Back30: return {a - 60, 7};
    case Control::LoopToMarkIn: return {b - 120, 0};
    case Control::MarkInEarlier: return {b - 76, 7};
    case Control::MarkInHere: return {b - 60, 0};
    case Control::MarkInLater: return {b - 30, 7};
    case Control::ClearMarks: return {b, 0};
    case Control::MarkOutEarlier: return {b + 44, 7};
    case Control::MarkOutHere: return {b + 60, 0};
    case Control::MarkOutLater: return {b + 90, 7};
    case Control::LoopFromMarkOut: return {b + 120, 0};
    case Control::Mute: return {c - 30, 0};
    case Control::Volume: return {c, 0};
    case Control::Editor: return {width - 30, 0};
    case Control::Speed: return speedRect(width, height).topLeft();
    }
    return {};
}

QVector<Control> tabOrder()
{
    // The order does not change with the width (the zones keep their places
    // relative to each other): worked out once.
    static const QVector<Control> order = [] {
        // Height 24 shapes only the vertical ranges, which the sort ignores; at width 560 Speed
        // starts at 2 and Editor at 530, so they come first and last.
        QVector<Zone> all = zones(minimumWidth, 24);
        std::stable_sort(all.begin(), all.end(),
                         [](const Zone& a, const Zone& b) { return a.hoverX.low < b.hoverX.low; });
        QVector<Control> commands;
        for (const Zone& zone : all)
            commands.append(zone.control);
        return commands;
    }();
    return order;
}

// Example: Mute on a 600-wide strip has hover 470 to 494, giving QRect(470, 0, 24, height); the
// fallback is reached only by a value outside the enum.
QRect controlRect(Control control, int width, int height)
{
    for (const Zone& zone : zones(width, height)) {
        if (zone.control == control) {
            const int left = static_cast<int>(zone.hoverX.low);
            const int right = static_cast<int>(zone.hoverX.high);
            return QRect(left, 0, right - left, height);
        }
    }
    return {};
}

QRect speedRect(int width, int height)
{
    // The corner form makes the bottom inclusive, so the rectangle is the strip's full height; at
    // width 600 it spans x 2 to 36.
    return QRect(QPoint(2, 0), QPoint(width / 6 - 64, height - 1));
}

} // namespace controlzones
