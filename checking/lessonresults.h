#ifndef LESSONRESULTS_H
#define LESSONRESULTS_H

#include "lessonstore.h"

#include <QDialog>
#include <QString>
#include <QVector>

namespace checking {

// What the checks of one recording add up to.
struct LessonSummary {
    struct Sentence {
        int sentence = -1; // -1: the whole transcript
        int last = 0;      // score of the latest check, per cent
        int best = 0;
        int tries = 0;
        int hints = 0;
    };
    struct Day {
        QDate day;
        int checks = 0;
        int meanScore = 0;
    };
    QVector<Sentence> sentences;            // in the lesson's order
    int total = -1;                         // the latest check of each, word-weighted; -1: none yet
    QVector<QPair<QString, int>> missedMost; // at most ten, most often first
    QVector<Day> days;                       // oldest first
};

LessonSummary summarise(const QVector<Attempt>& attempts);

// The learner's results for one recording, over all days.
class LessonResultsDialog : public QDialog
{
    Q_OBJECT
public:
    LessonResultsDialog(const QString& recording, const QVector<Attempt>& attempts, QWidget* parent = nullptr);

    // The summary as the dialog shows it.
    static QString summaryHtml(const LessonSummary& summary, const QPalette& palette = QPalette());
};

} // namespace checking

#endif // LESSONRESULTS_H
