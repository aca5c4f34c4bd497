#ifndef READINGS_H
#define READINGS_H

#include "normaliser.h"

#include <optional>

namespace checking {

// One written word that is an amount, a share or a time ("$5.50", "20p",
// "12%", "7:45", "7pm", "7.45"), as a token of its canonical writing:
// "$5.50", "20p", "12%", "7:45", "7:00pm", and "7.45" that may be 7:45.
// `word` has its quotes and dashes unified, nothing else done.
std::optional<Token> writtenAmount(const QString& word);

// Words that say one such thing and nothing else ("five dollars fifty",
// "twelve per cent", "seven o'clock", "three point five", "7 pm") become
// one token of its canonical writing. The number words are already one
// token each, their keys in digits.
void readSpokenForms(QVector<Token>* tokens);

} // namespace checking

#endif // READINGS_H
