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
    bool writings = true;    // the same thing written another way: "$5" = "five dollars",
                             // "7:45" = "seven forty-five", "12%" = "twelve per cent",
                             // "1905" = "nineteen oh five", "Mr" = "Mister", "U.K." = "UK",
                             // "colour" = "color", "well-known" = "well known"
};

// One word of a text: as written, and as compared. Number words that make
// one number ("one hundred and five") are one token.
struct Token {
    QString text; // as written, the words of a number joined by spaces
    QString key;  // normalised
    // What else it may be read as, where its writing is ambiguous ("St.":
    // saint, street; "7.45": 7:45): the other text decides.
    QStringList alternatives = {};
};

QVector<Token> tokens(const QString& text, const Normalisation& normalisation);

// Where the two texts write the same thing differently (one "$5", the
// other "five dollars"; one "7:45", the other "seven forty-five"; one
// "St.", the other "Street"), the words of each are read as the other has
// them: several words become one token, a word takes the reading the
// other text has. Each keeps its own words for display.
void matchWritings(QVector<Token>* typed, QVector<Token>* answer);

// A word as the check compares it when nothing is switched off: quotes and
// dashes of one kind, no punctuation around it, lower case, no dots in an
// abbreviation ("U.K." → "uk", "e.g." → "eg").
QString plainKey(const QString& word);

// The value of an English number word or hyphenated compound ("seven",
// "twenty-one", "hundred"); -1 for any other word. Lower case.
long long numberWordValue(const QString& word);

} // namespace checking

#endif // NORMALISER_H
