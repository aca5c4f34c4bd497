#ifndef CHECKPANE_H
#define CHECKPANE_H

#include "dictationchecker.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QTextBrowser;
class QToolButton;

namespace checking {

// The results pane under the editor's text: the last check, the hints,
// and the buttons for them.
class CheckPane : public QWidget
{
    Q_OBJECT
public:
    explicit CheckPane(QWidget* parent = nullptr);

    QString shownHtml() const;
    // The switches of what the check counts, for the editor's menu too.
    QMenu* countingMenu() const { return counting; }
    // How a check reads to the learner: the score, their words coloured by
    // what each is, the answer with the words they missed marked.
    // Its colours read at 4.5:1 on the palette's page (Base) colour.
    static QString outcomeHtml(const Outcome& outcome, const QPalette& palette = QPalette());
    // Hear the Word, offered only where the lesson's words have times.
    void offerHearingWords(bool offered);

signals:
    void checkRequested();
    void hintRequested(checking::Hint kind);
    void resultsRequested();
    void referenceRequested();
    // A word of the answer was clicked: [start, end] of media time.
    void wordRequested(qint64 start, qint64 end);

protected:
    void changeEvent(QEvent* event) override;

public slots:
    void showOutcome(const checking::Outcome& outcome);
    void showHint(const QString& hint);
    void showProblem(const QString& message);
    // Nothing shown: another recording was opened.
    void clear();

private:
    QTextBrowser* view = nullptr;
    QLabel* hintLine = nullptr;
    QToolButton* hearWord = nullptr;
    QMenu* counting = nullptr; // owned by its button
    std::optional<Outcome> shown; // the check on show, drawn again in another palette
    QVector<WordSpan> shownTimes; // the answer's words of the check shown
};

} // namespace checking

#endif // CHECKPANE_H
