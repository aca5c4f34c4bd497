#ifndef REVIEWROUND_H
#define REVIEWROUND_H

#include "lessonstore.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace review {

// One sitting of the review: the cards due when it began, in their order,
// the one being reviewed, and how the sitting went (checked, skipped and
// why). It plays nothing: the player takes each card from it.
class ReviewRound
{
public:
    void begin(const QVector<ReviewCard>& due);
    void end();
    bool isActive() const { return active; }

    // The next card; none once every card was taken (the round is still
    // active until end()).
    std::optional<ReviewCard> next();
    // The card being reviewed (taken last by next()).
    const ReviewCard& current() const { return cards.at(at); }
    bool hasCurrent() const { return active && at >= 0 && at < cards.size(); }
    // The current card's sentence was checked.
    void checked() { ++done; currentChecked = true; }
    bool isCurrentChecked() const { return currentChecked; }
    // The current card cannot be reviewed now, for `why` (a recording
    // moved or gone, its sentence not found): it stays due.
    void skip(const QString& why);

    int total() const { return int(cards.size()); }
    int position() const { return at + 1; } // of total()
    int checkedCount() const { return done; }
    const QStringList& skipped() const { return reasons; }

private:
    QVector<ReviewCard> cards;
    int at = -1;
    int done = 0;
    bool currentChecked = false;
    bool active = false;
    QStringList reasons;
};

} // namespace review

#endif // REVIEWROUND_H
