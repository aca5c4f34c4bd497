/*
 * Decides, after each checked sentence, whether its review card is created, rescheduled, started
 * over or left, and keeps the learner's review choice in QSettings. afterCheck grades the check
 * with grade() and looks the card up by recording and answer. It runs the scheduler's firstCard or
 * scheduled on that card, then records where the sentence sits now and saves it.
 */
#include "reviewbook.h"

#include "lessonstore.h"
#include "scheduler.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace review {
namespace {

const QString belowKey = QStringLiteral("review/belowScore");
const QString hintsKey = QStringLiteral("review/withHints");

// scheduleOf and take copy the same four schedule fields each way between a stored card and the
// scheduler's Card.
Card scheduleOf(const ReviewCard& card)
{
    Card schedule;
    schedule.repetitions = card.repetitions;
    schedule.ease = card.ease;
    schedule.interval = card.interval;
    schedule.due = card.due;
    return schedule;
}

void take(ReviewCard& card, const Card& schedule)
{
    card.repetitions = schedule.repetitions;
    card.ease = schedule.ease;
    card.interval = schedule.interval;
    card.due = schedule.due;
}

} // namespace

Choice choice()
{
    QSettings settings;
    Choice chosen;
    // Kept within 1 to 101: at 101 every score up to 100 counts as a miss.
    chosen.belowScore = std::clamp(settings.value(belowKey, chosen.belowScore).toInt(), 1, 101);
    chosen.withHints = settings.value(hintsKey, chosen.withHints).toBool();
    return chosen;
}

void setChoice(const Choice& chosen)
{
    QSettings settings;
    settings.setValue(belowKey, std::clamp(chosen.belowScore, 1, 101));
    settings.setValue(hintsKey, chosen.withHints);
}

Effect afterCheck(LessonStore& store, const Checked& checked, const QDate& today, const Choice& chosen)
{
    if (checked.recording.isEmpty() || checked.sentence < 0 || checked.answer.trimmed().isEmpty())
        return Effect::None;
    // Example: score 80 with one hint grades 3 − 1 = 2, and with the default choice it is a miss,
    // since 80 is below 90.
    const int quality = grade(checked.score, checked.hints);
    const bool missed = checked.score < chosen.belowScore || (chosen.withHints && checked.hints > 0);
    std::optional<ReviewCard> kept = store.card(checked.recording, checked.answer);
    Effect effect = Effect::None;
    if (!kept) {
        if (!missed)
            return Effect::None;
        kept = ReviewCard();
        kept->path = checked.recording;
        kept->answer = checked.answer;
        take(*kept, firstCard(today));
        effect = Effect::Added;
    } else if (!kept->due.isValid() || kept->due <= today) {
        take(*kept, scheduled(scheduleOf(*kept), quality, today));
        effect = Effect::Rescheduled;
    } else if (quality < parameters().passGrade) {
        take(*kept, scheduled(scheduleOf(*kept), quality, today));
        effect = Effect::StartedOver;
    }
    // Where the sentence is now, and the recording as it is now: the card
    // follows the lesson (a transcript aligned anew numbers it otherwise).
    const QFileInfo file(checked.recording);
    kept->size = file.isFile() ? file.size() : -1;
    kept->modified = file.lastModified().toUTC().toMSecsSinceEpoch();
    kept->sentence = checked.sentence;
    kept->start = checked.start;
    kept->end = checked.end;
    kept->lastScore = std::clamp(checked.score, 0, 100);
    return store.saveCard(*kept) ? effect : Effect::NotKept;
}

} // namespace review
