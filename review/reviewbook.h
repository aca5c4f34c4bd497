#ifndef REVIEWBOOK_H
#define REVIEWBOOK_H

#include <QDate>
#include <QString>

#include <cstdint>

class LessonStore;

// Which sentences go to the review, and what each check does to them. A
// sentence checked below the learner's score (or with hints, when they
// chose so) gets a card, due the next day; a sentence with a card is
// scheduled again when it is checked on or after its day, and starts over
// when it is got wrong before. Checked again on the day it was missed and
// got right, it is left where it is: the review is of what the learner
// still knows days later.
namespace review {

struct Choice {
    int belowScore = 90; // per cent: a check below it is a miss
    bool withHints = true; // a check that took hints is a miss
};
// The learner's choice (settings "review/…").
Choice choice();
void setChoice(const Choice& chosen);

// A check of a sentence, as the review needs it.
struct Checked {
    QString recording;
    int sentence = -1;
    int64_t start = 0; // the sentence's time, microseconds of file time
    int64_t end = 0;
    QString answer;
    int score = 0;
    int hints = 0;
};

enum class Effect {
    None,        // no card, or one left as it was
    Added,       // a new card, due the next day
    Rescheduled, // a card due was checked: its next day set
    StartedOver, // a card not due yet was got wrong
    NotKept,     // the database would not take it (store.errorString())
};

Effect afterCheck(LessonStore& store, const Checked& checked, const QDate& today, const Choice& chosen = choice());

} // namespace review

#endif // REVIEWBOOK_H
