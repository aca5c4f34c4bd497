#include "hints.h"

#include <QStringList>

namespace checking {

QString hint(const CheckResult& result, Hint kind)
{
    if (kind == Hint::WholeAnswer) {
        QStringList words;
        for (const Token& token : result.answer)
            words << token.text;
        return words.join(QLatin1Char(' '));
    }
    const int missed = firstMissed(result);
    if (missed < 0)
        return {};
    const QString next = result.answer[missed].text;
    if (kind == Hint::NextWord || kind == Hint::HearWord)
        return next;
    // A third of its letters, at least one; punctuation around the word is
    // no help and no harm.
    const int letters = std::max(1, static_cast<int>((next.size() + 2) / 3));
    return next.left(letters) + QChar(0x2026);
}

int firstMissed(const CheckResult& result)
{
    for (const CheckedWord& word : result.words) {
        if (word.answerIndex >= 0 && word.kind != WordClass::Correct)
            return word.answerIndex;
    }
    return -1;
}

} // namespace checking
