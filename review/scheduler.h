#ifndef SCHEDULER_H
#define SCHEDULER_H

#include <QDate>

// When a missed sentence comes back for review: the SM-2 scheduler. A
// sentence checked again is graded from its score and the hints it took;
// got right, it comes back after ever longer intervals (one day, six days,
// then the last interval times its ease); got wrong, it starts over at one
// day and its ease drops, so that it comes back more often from then on.
namespace review {

// Every number the schedule is made of, in one place.
struct Parameters {
    double startEase = 2.5; // a sentence's first ease
    double leastEase = 1.3; // no sentence comes back more often than this allows
    int firstInterval = 1;  // days after the first right answer (and after a wrong one)
    int secondInterval = 6; // after the second
    int maximumInterval = 365;
    int passGrade = 3; // grades 3 to 5 are right answers
    // A check's grade: 5 from this score up, 4, 3; below, wrong (2, 1, 0).
    int perfectScore = 100;
    int goodScore = 90;
    int passScore = 75;
    int poorScore = 50;
    int failScore = 25;
};

const Parameters& parameters();

// One sentence's place in the schedule.
struct Card {
    int repetitions = 0; // right answers in a row
    double ease = 2.5;
    int interval = 0; // days
    QDate due;        // null: not scheduled yet
};

// 0 to 5 for a check of `score` (0 to 100) with `hints` hints taken (each
// costs a grade).
int grade(int score, int hints, const Parameters& with = parameters());

// The card after a check graded `quality`, on `today`.
Card scheduled(const Card& card, int quality, const QDate& today, const Parameters& with = parameters());

// A card's first place: a sentence first missed on `today` comes back the
// next day.
Card firstCard(const QDate& today, const Parameters& with = parameters());

} // namespace review

#endif // SCHEDULER_H
