#ifndef HINTS_H
#define HINTS_H

#include "sentencecheck.h"

namespace checking {

enum class Hint {
    FirstLetters, // "wea…": the first third of the next word not typed right
    NextWord,     // that word whole
    WholeAnswer,
    HearWord, // that word played alone, where the recording's word times are known
};

// The answer word of the first one not typed right in `result`; -1 when
// every word is right.
int firstMissed(const CheckResult& result);

// The hint about the first answer word not typed right in `result`; empty
// when every word is right (the whole answer is always given). For a word
// to hear, the word (the learner hears it, never reads it).
QString hint(const CheckResult& result, Hint kind);

} // namespace checking

#endif // HINTS_H
