#ifndef CONTRAST_H
#define CONTRAST_H

#include <QColor>

namespace checking {

// The contrast of two colours as the web's accessibility guidelines measure
// it: 1 (the same) to 21 (black on white); text reads well from 4.5.
double contrastRatio(const QColor& a, const QColor& b);

// `colour`, as little lighter (on a dark background) or darker (on a light
// one) as it takes to read on `background` at `ratio` or better; its hue
// is kept while that can be done.
QColor readableOn(const QColor& colour, const QColor& background, double ratio = 4.5);

// The colour of a mistake on a light page (the check's words, the results'
// hard sentences); readableOn() gives it for another page.
inline const QColor mistakeColour{0xb0, 0x3a, 0x2e};

} // namespace checking

#endif // CONTRAST_H
