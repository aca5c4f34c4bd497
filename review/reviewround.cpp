/*
 * Steps through a copy of the due cards, counting checks and collecting skip reasons.
 */
#include "reviewround.h"

namespace review {

void ReviewRound::begin(const QVector<ReviewCard>& due)
{
    cards = due;
    at = -1;
    done = 0;
    currentChecked = false;
    reasons.clear();
    active = true;
}

void ReviewRound::end()
{
    active = false;
    cards.clear();
    at = -1;
}

std::optional<ReviewCard> ReviewRound::next()
{
    // Past the last card, at stays at cards.size(), so hasCurrent() turns false.
    if (!active || at + 1 >= cards.size()) {
        at = int(cards.size());
        return std::nullopt;
    }
    ++at;
    currentChecked = false;
    return cards.at(at);
}

void ReviewRound::skip(const QString& why)
{
    reasons << why;
}

} // namespace review
