#ifndef HINTS_H
#define HINTS_H

#include "sentencecheck.h"

namespace checking {

enum class Hint {
    FirstLetters, // "wea…": the first third of the next word not typed right
    NextWord,     // that word whole
    WholeAnswer,
};

// The hint about the first answer word not typed right in `result`; empty
// when every word is right (the whole answer is always given).
QString hint(const CheckResult& result, Hint kind);

} // namespace checking

#endif // HINTS_H
