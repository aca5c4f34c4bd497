/*
 * Assembles the checker's WordKnowledge from an optional speller and two tables, each loaded once
 * per process: pronunciations from the word database and word classes from Writings. Stems come
 * only from a speller that has a dictionary. A word counts as real when that dictionary spells it
 * or the database holds a pronunciation for it.
 */
#include "wordknowledge.h"

#include "phoneticnotation.h"
#include "speller.h"
#include "worddatabase.h"
#include "writings.h"

namespace checking {

Pronunciations::Pronunciations()
{
    WordDatabase words;
    words.forEachPronunciation([this](const QString& caption, const QString& stored) {
        QString said = phonetic::decodeEntities(stored);
        // With the stress marks removed, pronunciations that differ only in stress compare equal.
        // A pronunciation made of stress marks alone is skipped.
        said.remove(QChar(0x02C8)).remove(QChar(0x02CC)); // stress
        if (said.isEmpty())
            return;
        QStringList& known = byWord[caption.toLower()];
        if (!known.contains(said))
            known << said;
    });
}

const Pronunciations& Pronunciations::shared()
{
    static const Pronunciations loaded;
    return loaded;
}

WordKnowledge englishKnowledge(Speller* speller)
{
    WordKnowledge knowledge;
    const bool dictionary = speller && speller->hasDictionary();
    if (dictionary)
        knowledge.stems = [speller](const QString& word) { return speller->stems(word); };
    knowledge.pronunciations = [](const QString& word) { return Pronunciations::shared().of(word); };
    // A word the dictionary or the word database knows.
    knowledge.isWord = [speller, dictionary](QString word) {
        word.replace(QChar(0x2019), QLatin1Char('\'')); // they’re is they're
        return (dictionary && speller->spell(word)) || !Pronunciations::shared().of(word).isEmpty();
    };
    knowledge.wordClass = [](const QString& word) { return Writings::shared().wordClass(word.toLower()); };
    return knowledge;
}

} // namespace checking
