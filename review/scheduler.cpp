/*
 * Turns a check into a 0–5 grade and moves a card through SM-2 (repetitions, interval, ease and
 * due date), all bounded by the given Parameters.
 */
#include "scheduler.h"

#include <algorithm>
#include <cmath>

namespace review {

const Parameters& parameters()
{
    static const Parameters chosen;
    return chosen;
}

int grade(int score, int hints, const Parameters& with)
{
    const int s = std::clamp(score, 0, 100);
    // Example: score 92 with two hints grades 4 − 2 = 2; negative hints count as none.
    const int base = s >= with.perfectScore ? 5
                     : s >= with.goodScore  ? 4
                     : s >= with.passScore  ? 3
                     : s >= with.poorScore  ? 2
                     : s >= with.failScore  ? 1
                                            : 0;
    return std::clamp(base - std::max(0, hints), 0, 5);
}

Card scheduled(const Card& card, int quality, const QDate& today, const Parameters& with)
{
    const int q = std::clamp(quality, 0, 5);
    Card next = card;
    // A NaN or too low ease starts again from startEase.
    if (next.ease < with.leastEase || !std::isfinite(next.ease))
        next.ease = with.startEase;
    // Example: a third right answer after 6 days at ease 2.5 gives lround(15) = 15 days.
    if (q >= with.passGrade) {
        if (next.repetitions == 0)
            next.interval = with.firstInterval;
        else if (next.repetitions == 1)
            next.interval = with.secondInterval;
        else
            next.interval = int(std::lround(std::max(1, next.interval) * next.ease));
        ++next.repetitions;
    } else {
        next.repetitions = 0;
        next.interval = with.firstInterval;
    }
    next.interval = std::clamp(next.interval, 1, with.maximumInterval);
    // SM-2's ease: up a little for a perfect answer, down for a hard or a
    // wrong one.
    const int miss = 5 - q;
    // Example: grade 5 adds 0.1, grade 3 takes off 0.14 and grade 0 takes off 0.8, never going
    // below leastEase.
    next.ease = std::max(with.leastEase, next.ease + 0.1 - miss * (0.08 + miss * 0.02));
    next.due = today.addDays(next.interval);
    return next;
}

Card firstCard(const QDate& today, const Parameters& with)
{
    Card card;
    card.ease = with.startEase;
    card.interval = with.firstInterval;
    card.due = today.addDays(with.firstInterval);
    return card;
}

} // namespace review
