#ifndef NORMALISER_H
#define NORMALISER_H

#include <QString>
#include <QVector>

namespace checking {

// What a teacher would not count against a learner. Each can be switched
// off; words are always told apart by spaces, so repeated spaces and line
// breaks never count.
struct Normalisation {
    bool caseFolded = true;  // "The" = "the"
    bool punctuation = true; // "sat." = "sat", "(yes)" = "yes"
    bool quotes = true;      // it’s = it's, “a” = "a"
    bool dashes = true;      // well‐known = well–known = well-known
    bool numbers = true;     // "7" = "seven", "21" = "twenty-one", "105" = "one hundred and five",
                             // "3rd" = "third", "21st" = "twenty-first"
};

// One word of a text: as written, and as compared. Number words that make
// one number ("one hundred and five") are one token.
struct Token {
    QString text; // as written, the words of a number joined by spaces
    QString key;  // normalised
};

QVector<Token> tokens(const QString& text, const Normalisation& normalisation);

// The value of an English number word or hyphenated compound ("seven",
// "twenty-one", "hundred"); -1 for any other word. Lower case.
long long numberWordValue(const QString& word);

} // namespace checking

#endif // NORMALISER_H
