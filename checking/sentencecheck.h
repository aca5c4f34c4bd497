#ifndef SENTENCECHECK_H
#define SENTENCECHECK_H

#include "normaliser.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace checking {

// What became of each word of the answer, and of each word the learner
// typed that the answer does not have.
enum class WordClass {
    Correct,
    Missing,     // in the answer, not typed
    Extra,       // typed, not in the answer
    Misspelt,    // typed close to the answer's word (a letter or two), and no word
                 // at all or one far rarer than the answer's: recieve, wether / weather
    SoundsAlike, // another word said the same or nearly: their / there
    WrongForm,   // the same word with another ending: walk / walked
    WrongWord,   // another word in its place: dog / cat, contact / contract
    Order,       // one of two neighbouring words typed the other way round
};

// One step through the two texts, in reading order: an answer word with
// what was typed for it, or a typed word the answer does not have.
struct CheckedWord {
    WordClass kind = WordClass::Correct;
    QString typed;  // as written; empty for a missing word
    QString answer; // as written; empty for an extra word
    int answerIndex = -1;
    int typedIndex = -1; // of the typed words; -1 for a missing word
};

struct CheckResult {
    QVector<CheckedWord> words;
    QVector<Token> answer; // the answer's words
    int count(WordClass kind) const;
    int answerWords() const { return static_cast<int>(answer.size()); }
    // Correct words of the answer's words and the extra ones, as a teacher
    // counts an inserted word as a mistake, in whole per cent (100 for
    // nothing against nothing). Two words swapped are one mistake: one of
    // them counts as right.
    int score() const;
    // The answer's words not typed right, in the answer's order, without
    // the punctuation around them.
    QStringList missed() const;
};

// What the checker knows about English words beyond their letters; either
// may be left empty.
struct WordKnowledge {
    // Stems of a word ("walked" → "walk"), lower case.
    std::function<QStringList(const QString&)> stems;
    // Pronunciations of a word, in one notation, stress marks left out.
    std::function<QStringList(const QString&)> pronunciations;
    // Whether a word is a real one (the dictionary knows it): another form
    // is one only between real words ("absolutly" is misspelt).
    std::function<bool(const QString&)> isWord;
    // How common a word is: 1 the commonest, 2, 3 rarer; 0 rarer still or
    // unknown. A real word typed for one far commoner is misspelt
    // ("wether" for "weather"); for one as common, another word.
    std::function<int(const QString&)> wordClass;
};

// Word by word, on the diff engine: the typed sentence against its answer.
CheckResult checkSentence(const QString& typed, const QString& answer, const Normalisation& normalisation,
                          const WordKnowledge& knowledge = {});

// How a typed word that stands where an answer word is relates to it
// (Correct when their keys are equal; Missing when not related at all).
WordClass relation(const Token& typed, const Token& answer, const WordKnowledge& knowledge);

// Edits (insert, delete, replace, swap two neighbours) from one to the
// other, or limit + 1 when there are more than `limit`: a long word costs
// its length times the limit, never its length squared.
int editDistance(const QString& a, const QString& b, int limit);

// Stems by the usual English endings, for when no dictionary is at hand.
QString plainStem(const QString& word);

// Whether two pronunciations (in the word database's notation) are heard
// as the same word: the same, or, for words of five sounds or more, one
// sound apart where that sound is not a consonant added to a cluster
// (accept / except, quite / quiet; not bought / brought, contact / contract).
bool pronouncedAlike(const QString& a, const QString& b);

} // namespace checking

#endif // SENTENCECHECK_H
