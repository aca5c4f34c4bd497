#ifndef WORDKNOWLEDGE_H
#define WORDKNOWLEDGE_H

#include "sentencecheck.h"

#include <QHash>
#include <QStringList>

class Speller;

namespace checking {

// The pronunciations of the phonetic word database, by word (lower case),
// in IPA without stress marks: read whole once, on first use, from the
// database the look-up dialog reads.
class Pronunciations
{
public:
    // The one for the process; loaded the first time (a few tens of ms).
    static const Pronunciations& shared();
    QStringList of(const QString& word) const { return byWord.value(word.toLower()); }
    int size() const { return static_cast<int>(byWord.size()); }

private:
    Pronunciations();
    QHash<QString, QStringList> byWord;
};

// Stems from the speller's Hunspell dictionary (may be null), sounds from
// the word database, real words from either.
WordKnowledge englishKnowledge(Speller* speller);

} // namespace checking

#endif // WORDKNOWLEDGE_H
