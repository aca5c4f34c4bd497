#ifndef LANGUAGEMODEL_H
#define LANGUAGEMODEL_H

#include <QIODevice>
#include <QStringList>
#include <QVector>

namespace align {

// A trigram model of one text, in the ARPA format pocketsphinx reads: the
// text's words, in its order, are far the likeliest; `otherWords` (and
// every word of the text in any order) keep a little of the probability,
// so that speech the text lacks is heard as something else rather than
// forced onto the text. `text` holds indices into `vocabulary`.
// False when `out` cannot be written.
bool writeLanguageModel(QIODevice* out, const QVector<int>& text, const QStringList& vocabulary,
                        const QStringList& otherWords);

// Common English words for `otherWords`: what untranscribed speech (a
// greeting, an advertisement, an aside) is mostly made of.
const QStringList& everydayWords();

} // namespace align

#endif // LANGUAGEMODEL_H
