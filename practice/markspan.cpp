/*
 * Maps file positions to slider fractions and back linearly over a span, and turns a slider click
 * into a seek or a mark move; sliderClick converts the fraction once and returns that position
 * with each action.
 */
#include "markspan.h"

double MarkSpan::fraction(int64_t pos) const
{
    if (end == start)
        return 0.0;
    return static_cast<double>(pos - start) / static_cast<double>(end - start);
}

int64_t MarkSpan::position(double f) const
{
    return start + static_cast<int64_t>(static_cast<double>(end - start) * f);
}

SliderClick sliderClick(double f, int64_t markIn, int64_t markOut, const MarkSpan& span)
{
    const int64_t t = span.position(f);
    if (markIn < span.start || markOut > span.end)
        return {SliderClick::Seek, t};
    if (markIn < t && t < markOut)
        return {SliderClick::Seek, t};
    if (markIn > t)
        return {SliderClick::MoveMarkIn, t};
    if (markOut < t)
        return {SliderClick::MoveMarkOut, t};
    return {};
}
