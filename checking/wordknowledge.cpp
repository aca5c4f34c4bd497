#include "wordknowledge.h"

#include "phoneticnotation.h"
#include "speller.h"
#include "worddatabase.h"

namespace checking {

Pronunciations::Pronunciations()
{
    WordDatabase words;
    words.forEachPronunciation([this](const QString& caption, const QString& stored) {
        QString said = phonetic::decodeEntities(stored);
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
    if (speller && speller->hasDictionary())
        knowledge.stems = [speller](const QString& word) { return speller->stems(word); };
    knowledge.pronunciations = [](const QString& word) { return Pronunciations::shared().of(word); };
    return knowledge;
}

} // namespace checking
