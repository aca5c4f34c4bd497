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
    const double half = static_cast<double>(static_cast<int>(height) / 2);
    const Range inner{7.0, h - 7.0};
    const Range full{0.0, h};
    const auto x = [](double low, double high) { return Range{low, high}; };
    const auto openX = [](double low, double high) { return Range{low, high, true}; };
    return {
        {Command::PlayPause, x(l - 30, l - 6), inner, x(l - 30, l - 6), full, QT_TRANSLATE_NOOP("ButtonStrip", "Play / stop (Space, F5)")},
        {Command::Stop, x(l, l + 24), inner, x(l, l + 24), full, QT_TRANSLATE_NOOP("ButtonStrip", "Stop and close the file")},
        {Command::Forward, x(l + 20, l + 54), inner, x(l + 20, l + 54), full, QT_TRANSLATE_NOOP("ButtonStrip", "Forward 30 seconds (Right)")},
        {Command::Backward, x(l - 60, l - 36), inner, x(l - 60, l - 36), full, QT_TRANSLATE_NOOP("ButtonStrip", "Back 30 seconds (Left)")},
        {Command::StartSharpL, openX(m - 76, m - 66), inner, openX(m - 90, m - 66), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop start earlier (F1)")},
        {Command::MarkIn, x(m - 60, m - 36), full, x(m - 60, m - 36), full, QT_TRANSLATE_NOOP("ButtonStrip", "Set loop start (F7)")},
        {Command::StartSharpR, x(m - 30, m - 6), inner, x(m - 30, m - 6), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop start later (F2)")},
        {Command::EndSharpL, x(m + 44, m + 54), inner, x(m + 30, m + 54), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop end earlier (F3)")},
        {Command::MarkOut, x(m + 60, m + 84), full, x(m + 60, m + 84), full, QT_TRANSLATE_NOOP("ButtonStrip", "Set loop end (F8)")},
        {Command::EndSharpR, x(m + 90, m + 114), inner, x(m + 90, m + 114), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Move loop end later (F4)")},
        {Command::ResetMark, x(m, m + 24), full, x(m, m + 24), full, QT_TRANSLATE_NOOP("ButtonStrip", "Cancel loop")},
        {Command::ResetMarkIn, x(m - 120, m - 96), full, x(m - 120, m - 96), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Loop from the beginning to the loop start (F6)")},
        {Command::ResetMarkOut, x(m + 120, m + 144), full, x(m + 120, m + 144), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Loop from the loop end to the end (F9)")},
        {Command::Mute, x(r - 30, r - 6), full, x(r - 30, r - 6), full, QT_TRANSLATE_NOOP("ButtonStrip", "Silence")},
        {Command::Volume, x(r - 3, r + 53), x(half - 3, half + 3), x(r - 3, r + 53), x(half - 3, half + 3),
         QT_TRANSLATE_NOOP("ButtonStrip", "Volume")},
        {Command::Editor, x(width - 30, width - 6), full, x(width - 30, width - 6), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Show or hide the editor")},
        {Command::Speed, x(2, l - 64), full, x(2, l - 64), full,
         QT_TRANSLATE_NOOP("ButtonStrip", "Speed: click to choose, or Ctrl+[ slower, Ctrl+] faster, Ctrl+\\ normal")},
    };
}

QVector<Command> pressedAt(QPointF point, double width, double height)
{
    QVector<Command> commands;
    for (const Zone& zone : zones(width, height)) {
        if (zone.pressX.contains(point.x()) && zone.pressY.contains(point.y()))
            commands.append(zone.command);
    }
    return commands;
}

const char* toolTipAt(QPointF point, double width, double height)
{
    const char* tip = nullptr;
    for (const Zone& zone : zones(width, height)) {
        if (zone.hoverX.contains(point.x()) && zone.hoverY.contains(point.y()))
            tip = zone.toolTip;
    }
    return tip;
}

double volumeAt(double x, double width)
{
    const double fromStart = (x - 5.0 * width / 6.0) / volumeBarLength;
    return fromStart < 0.0 ? 0.0 : fromStart > 1.0 ? 1.0 : fromStart;
}

double volumeKnobAfterResize(double knob, int oldWidth, int newWidth)
{
    // Integer division truncates toward zero: an old width of -1 counts as 0.
    return knob + 5 * newWidth / 6 - 5 * oldWidth / 6;
}

QPoint imagePosition(Command command, int width, int height)
{
    Q_UNUSED(height)
    const int a = width / 6;
    const int b = width / 2;
    const int c = 5 * width / 6;
    switch (command) {
    case Command::PlayPause: return {a - 30, 7};
    case Command::Stop: return {a, 7};
    case Command::Forward: return {a + 30, 7};
    case Command::Backward: return {a - 60, 7};
    case Command::ResetMarkIn: return {b - 120, 0};
    case Command::StartSharpL: return {b - 76, 7};
    case Command::MarkIn: return {b - 60, 0};
    case Command::StartSharpR: return {b - 30, 7};
    case Command::ResetMark: return {b, 0};
    case Command::EndSharpL: return {b + 44, 7};
    case Command::MarkOut: return {b + 60, 0};
    case Command::EndSharpR: return {b + 90, 7};
    case Command::ResetMarkOut: return {b + 120, 0};
    case Command::Mute: return {c - 30, 0};
    case Command::Volume: return {c, 0};
    case Command::Editor: return {width - 30, 0};
    case Command::Speed: return speedRect(width, height).topLeft();
    }
    return {};
}

QVector<Command> tabOrder()
{
    // The order does not change with the width (the zones keep their places
    // relative to each other): worked out once.
    static const QVector<Command> order = [] {
        QVector<Zone> all = zones(minimumWidth, 24);
        std::stable_sort(all.begin(), all.end(),
                         [](const Zone& a, const Zone& b) { return a.hoverX.low < b.hoverX.low; });
        QVector<Command> commands;
        for (const Zone& zone : all)
            commands.append(zone.command);
        return commands;
    }();
    return order;
}

QRect controlRect(Command command, int width, int height)
{
    for (const Zone& zone : zones(width, height)) {
        if (zone.command == command) {
            const int left = static_cast<int>(zone.hoverX.low);
            const int right = static_cast<int>(zone.hoverX.high);
            return QRect(left, 0, right - left, height);
        }
    }
    return {};
}

QRect speedRect(int width, int height)
{
    return QRect(QPoint(2, 0), QPoint(width / 6 - 64, height - 1));
}

} // namespace controlzones
