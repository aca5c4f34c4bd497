#ifndef SPELLER_H
#define SPELLER_H

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;
class QTextCodec;

// One Hunspell engine with its dictionary pair and the learner's own word
// list. Words cross into the engine in the dictionary's encoding (named by
// the SET line of the affix file). The user dictionary is read when the
// speller is built and appended to on request; it is the learner's file:
// nothing here ever rewrites or empties it. GUI thread only.
class Speller
{
public:
    Speller(const QString& dictionaryPath, const QString& userDictionary);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Without dictionary files there is nothing to check against: every
    // word passes and nothing is suggested.
    bool hasDictionary() const { return engine != nullptr; }
    QString encoding() const { return encodingName; }

    bool spell(const QString& word);
    QStringList suggest(const QString& word);
    // The dictionary's stems of the word ("walked" → "walk"), lower case.
    QStringList stems(const QString& word);
    void addWord(const QString& word);
    // The word is accepted from now on; returns whether it was also saved
    // in the user dictionary.
    bool addToUserDictionary(const QString& word);

private:
    std::string encode(const QString& word) const;

    std::unique_ptr<Hunspell> engine;
    QString userDictionaryPath;
    QString encodingName = QStringLiteral("ISO8859-1");
    QTextCodec* codec = nullptr;
};

#endif // SPELLER_H
