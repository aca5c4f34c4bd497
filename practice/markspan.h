#ifndef MARKSPAN_H
#define MARKSPAN_H

#include <cstdint>

// The mapping between positions (microseconds of file time) and fractions of the seek
// slider, over the playable span [start, end] of a file, end being start +
// duration. For a file starting at 0 a fraction f is the position
// duration x f, truncated. A file with no length gives fraction 0.
struct MarkSpan {
    int64_t start = 0;
    int64_t end = 0;

    double fraction(int64_t position) const;
    int64_t position(double fraction) const;
};

// What a click on the slider at fraction f does to a loop [markIn, markOut].
struct SliderClick {
    enum Action { Nothing, Seek, MoveMarkIn, MoveMarkOut };
    Action action = Nothing;
    int64_t position = 0;
};

// Inside the loop: seek there. Before it: the mark in moves there, after
// it: the mark out, without seeking. Exactly at a mark: nothing. Marks
// outside the span: always seek.
SliderClick sliderClick(double f, int64_t markIn, int64_t markOut, const MarkSpan& span);

#endif // MARKSPAN_H
