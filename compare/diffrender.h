#ifndef DIFFRENDER_H
#define DIFFRENDER_H

#include "diffengine.h"

// The three HTML views of one comparison: a side view of one text with
// what only it has in the given colour (whole words coloured where a change
// touches part of one), and the suggestions that turn the learner's text
// into the reference (red struck through to remove, blue underlined to add).
namespace diffrender {

QString escaped(const QString& text);
QString renderSide(const DiffList& list, DiffOp own, const QString& fontTag);
QString renderSuggestions(const DiffList& list);

} // namespace diffrender

#endif // DIFFRENDER_H
