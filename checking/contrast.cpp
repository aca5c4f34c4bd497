/*
 * Measures how well two colours read against each other and, when a colour reads too weakly on a
 * background, blends it toward white or black until it reads. luminance() feeds contrastRatio(),
 * and readableOn() uses mixed() to try stronger and stronger blends.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace checking {

namespace {

double luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// `colour` mixed with `toward` by `amount` (0: itself, 1: `toward`).
QColor mixed(const QColor& colour, const QColor& toward, double amount)
{
    const QColor a = colour.toRgb();
    const QColor b = toward.toRgb();
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * amount),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * amount),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * amount));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 added to both keeps the ratio finite for black and bounds it at 21: white (1.0) on
    // black (0.0) gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& background, double ratio)
{
    if (contrastRatio(colour, background) >= ratio)
        return colour;
    // Toward whichever end reads better on this background.
    const QColor end = contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                                     : QColor(Qt::black);
    // Twenty blends in steps of 5%. The first one that passes is returned, so the colour moves
    // only as far as needed.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(colour, end, step / 20.0);
        if (contrastRatio(candidate, background) >= ratio)
            return candidate;
    }
    // Reached only when even the 95% blend fails.
    return end;
}

} // namespace checking
