#ifndef PROGRESSDATA_H
#define PROGRESSDATA_H

#include "lessonstore.h"

#include <QByteArray>
#include <QDate>
#include <QVector>

namespace progress {

// The learner's practice over the days, as the progress window shows it:
// read from the lessons database at once, then only looked at.
struct ProgressData {
    static constexpr int daysShown = 365;
    static constexpr int dueDaysShown = 14;
    static constexpr int wordsShown = 30;

    QDate today;
    QVector<DayTotals> days; // the days with checks, oldest first, of the last daysShown
    QVector<MissedWord> missed; // most first
    QVector<int> due; // cards falling due on each of the next dueDaysShown days (today first)

    static ProgressData read(LessonStore& store, const QDate& today);
    int totalChecks() const;
};

// The weeks of `data` (from Monday), each with its mistakes of each kind
// summed: the chart of the kinds of mistakes over time.
struct Week {
    QDate monday;
    Mistakes mistakes;
};
QVector<Week> weeks(const ProgressData& data);

// Every figure as CSV (UTF-8, comma-separated, a header over each table):
// the days, the words missed most, the reviews due. A field a spreadsheet
// would take for a formula is kept as text.
QByteArray csv(const ProgressData& data);

} // namespace progress

#endif // PROGRESSDATA_H
