#ifndef HELPPAGE_H
#define HELPPAGE_H

#include <QString>

// The help page with the learner's keys: the rows of its table of keys
// (<tr data-keys="NextSentence.1 PreviousSentence.1">, the bindings by
// their settings' names) get the keys in use in their first cell.
namespace helppage {

// `html` with the keys of keytable::bindings() in its table's rows, and a
// <base> of `folder` so that its style sheet and pictures are found from
// wherever the copy lies.
QString withLearnersKeys(const QString& html, const QString& folder);

// "<kbd>Ctrl</kbd>+<kbd>↓</kbd>": a key as the help writes it.
QString keyHtml(int key);

// The page to show for the program's `page`: itself while every key is
// the program's own, else a copy with the learner's keys in the user's
// data folder (the page itself where the copy cannot be written).
QString pageFor(const QString& page);

} // namespace helppage

#endif // HELPPAGE_H
