/*
 * Turns a recording's stored check attempts into a LessonSummary and shows it as HTML in a
 * read-only dialog. summarise folds the attempts in one pass, grouping them by sentence, by local
 * day and by missed word. summaryHtml only formats that result, and the constructor chains the two
 * using the view's palette. Attempts count in the order given, so for one sentence the later entry
 * in the vector is its latest.
 */
#include "lessonresults.h"

#include "contrast.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace checking {

LessonSummary summarise(const QVector<Attempt>& attempts)
{
    LessonSummary summary;
    // QMap keeps sentences in ascending index order, so the whole transcript (-1) comes first;
    // operator[] creates an entry the first time a sentence is seen.
    QMap<int, LessonSummary::Sentence> bySentence;
    QMap<int, Attempt> latest;
    QHash<QString, int> missed;
    QMap<QDate, QPair<int, int>> byDay; // checks, sum of scores
    for (const Attempt& attempt : attempts) {
        LessonSummary::Sentence& sentence = bySentence[attempt.sentence];
        // Set on every attempt because a newly created entry holds the default -1.
        sentence.sentence = attempt.sentence;
        sentence.last = attempt.score;
        sentence.best = std::max(sentence.best, attempt.score);
        ++sentence.tries;
        sentence.hints += attempt.hints;
        // Overwritten each time, so the latest is the last in vector order, not the one with the
        // newest time stamp.
        latest[attempt.sentence] = attempt;
        // Counted in lower case so "The" and "the" are one entry.
        for (const QString& word : attempt.missed)
            ++missed[word.toLower()];
        auto& day = byDay[attempt.at.toLocalTime().date()];
        ++day.first;
        day.second += attempt.score;
    }
    summary.sentences = bySentence.values().toVector();
    long long halves = 0; // right words, twice; a word of a swapped pair once
    long long words = 0;
    for (const Attempt& attempt : latest) {
        halves += 2LL * attempt.correct + attempt.order;
        words += attempt.answerWords + attempt.extra; // an extra word counts as a mistake
    }
    if (!latest.isEmpty())
        summary.total = words > 0 ? static_cast<int>((100LL * halves + words) / (2LL * words)) : 100;
    for (auto it = missed.constBegin(); it != missed.constEnd(); ++it)
        summary.missedMost.append({it.key(), it.value()});
    // Most missed first; ties go alphabetically, so the list does not depend on hash order.
    std::sort(summary.missedMost.begin(), summary.missedMost.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (summary.missedMost.size() > 10)
        summary.missedMost.resize(10);
    for (auto it = byDay.constBegin(); it != byDay.constEnd(); ++it)
        summary.days.append({it.key(), it.value().first, (2 * it.value().second + it.value().first) / (2 * it.value().first)});
    return summary;
}

QString LessonResultsDialog::summaryHtml(const LessonSummary& summary, const QPalette& palette)
{
    // No sentences means no attempts, so there are no tables to show.
    if (summary.sentences.isEmpty())
        return QStringLiteral("<p>%1</p>").arg(tr("No sentence of this recording has been checked yet."));
    // Two figures that differ on purpose, each said: the lesson is where
    // the learner stands now, a day's mean counts every try of that day.
    QString html = QStringLiteral("<h3>%1</h3><p>%2</p>")
                       .arg(tr("The lesson: %1 %").arg(summary.total),
                            summary.sentences.size() == 1
                                ? tr("The words right in your latest check of the sentence you checked, of its "
                                     "words and the extra ones you typed.")
                                : tr("The words right in your latest check of each of the %1 sentences you checked, "
                                     "of their words and the extra ones you typed.")
                                      .arg(summary.sentences.size()));
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\" border=\"1\"><tr><th>%1</th><th>%2</th>"
                           "<th>%3</th><th>%4</th><th>%5</th></tr>")
                .arg(tr("Sentence"), tr("Last"), tr("Best"), tr("Checks"), tr("Hints"));
    for (const LessonSummary::Sentence& s : summary.sentences) {
        // Still hard: the last check under 80 %.
        const QString colour =
            s.last < 80 ? QStringLiteral(" style=\"color:%1\"")
                              .arg(readableOn(mistakeColour, palette.color(QPalette::Base)).name())
                        : QString();
        // Indices are shown counting from one, and -1 is shown as the whole text; only the Last
        // cell gets the colour.
        html += QStringLiteral("<tr><td>%1</td><td%2>%3 %</td><td>%4 %</td><td>%5</td><td>%6</td></tr>")
                    .arg(s.sentence >= 0 ? QString::number(s.sentence + 1) : tr("whole text"), colour)
                    .arg(s.last)
                    .arg(s.best)
                    .arg(s.tries)
                    .arg(s.hints);
    }
    html += QStringLiteral("</table>");
    if (!summary.missedMost.isEmpty()) {
        QStringList words;
        for (const auto& [word, times] : summary.missedMost)
            words << QStringLiteral("%1 (%2)").arg(word.toHtmlEscaped()).arg(times);
        html += QStringLiteral("<h4>%1</h4><p>%2</p>").arg(tr("Missed most often"), words.join(QStringLiteral(", ")));
    }
    html += QStringLiteral("<h4>%1</h4><table cellspacing=\"0\" cellpadding=\"4\" border=\"1\"><tr><th>%2</th>"
                           "<th>%3</th><th>%4</th></tr>")
                .arg(tr("Day by day"), tr("Day"), tr("Checks"), tr("Mean of the day's checks"));
    for (const LessonSummary::Day& day : summary.days)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3 %</td></tr>")
                    .arg(QLocale().toString(day.day, QLocale::ShortFormat))
                    .arg(day.checks)
                    .arg(day.meanScore);
    html += QStringLiteral("</table>");
    return html;
}

LessonResultsDialog::LessonResultsDialog(const QString& recording, const QVector<Attempt>& attempts, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LessonResultsDialog"));
    setWindowTitle(tr("Lesson Results — %1").arg(QFileInfo(recording).fileName()));
    auto* layout = new QVBoxLayout(this);
    auto* view = new QTextBrowser(this);
    view->setObjectName(QStringLiteral("results"));
    // The view's own palette is passed so the colour for hard sentences is chosen against the
    // background the text is drawn on.
    view->setHtml(summaryHtml(summarise(attempts), view->palette()));
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 560);
}

} // namespace checking
