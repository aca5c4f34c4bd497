#ifndef ANCHORS_H
#define ANCHORS_H

#include <QVector>

namespace align {

// Which word heard in the speech each word of a text is, or -1: the text
// and what was heard are matched in order, first on runs of three words
// alike that are few in the text (the anchors), the longest chain of them
// that keeps both in order, then word by word between them. Words are
// numbers; a heard word the text lacks is any number the text does not use
// (or -1).
QVector<int> matchWords(const QVector<int>& text, const QVector<int>& heard);

// For each word of the text, whether it is matched in a run of at least
// `length` words matched one after another on both sides.
QVector<bool> wordsInRuns(const QVector<int>& matched, int length);

} // namespace align

#endif // ANCHORS_H
