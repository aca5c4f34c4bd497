// The review in the player: the sentences due, each played from its own
// recording (opened as needed), typed and checked as in the lesson, and on
// to the next with Next Sentence. A recording moved or gone is skipped
// with a word; its cards stay due and come back once it is found.

#include "playerwindow.h"

#include "dictationchecker.h"
#include "keytable.h"
#include "lessoncontroller.h"
#include "lessonstore.h"
#include "media.h"
#include "reviewround.h"
#include "sentencedrill.h"
#include "textedit.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The learner's key for `command` from the editor, for a word of help
// ("Alt+Down"); empty without one.
QString keyText(practice::Command command)
{
    const int key = keytable::keyFor(command, true);
    return key ? QKeySequence(key).toString(QKeySequence::NativeText) : QString();
}

// A recording as the learner knows it: its file's name (a damaged card
// may name none).
QString shownName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? PlayerWindow::tr("a recording without a name") : name;
}

// A sentence named in a message: its beginning where it is long.
QString shownSentence(const QString& answer)
{
    const QString simple = answer.simplified();
    return simple.size() > 60 ? simple.left(57) + QStringLiteral("…") : simple;
}

} // namespace

void PlayerWindow::setUpReview()
{
    reviewRound = std::make_unique<review::ReviewRound>();
    // A recording opened while sentences are still found (an aligned
    // transcript): what waits for them runs once they are there.
    const auto found = [this] {
        if (afterSentences && !lesson->drill()->isFinding())
            std::exchange(afterSentences, nullptr)();
    };
    connect(lesson->drill(), &drill::SentenceDrill::changed, this, found);
    connect(lesson->drill(), &drill::SentenceDrill::progress, this, found);
    connect(editor->dictationChecker(), &checking::DictationChecker::checked, this,
            [this](const checking::Outcome& outcome) { reviewChecked(outcome); });
    // Tomorrow's cards are due from midnight: the count follows, for a
    // player left open overnight.
    auto* midnight = new QTimer(this);
    midnight->setSingleShot(true);
    const auto untilMidnight = [] {
        const QDateTime now = QDateTime::currentDateTime();
        return int(std::clamp<qint64>(now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0, 1))), 1000,
                                      25 * 3600 * 1000));
    };
    connect(midnight, &QTimer::timeout, this, [this, midnight, untilMidnight] {
        showReviewsDue();
        midnight->start(untilMidnight());
    });
    midnight->start(untilMidnight());
    showReviewsDue();
}

void PlayerWindow::whenSentencesFound(std::function<void()> then)
{
    if (!lesson->drill()->isFinding()) {
        afterSentences = nullptr;
        then();
        return;
    }
    afterSentences = std::move(then);
    showNotice(tr("Finding the sentences of %1…").arg(QFileInfo(lesson->recording()).fileName()));
    // Nothing of the recording's own place plays meanwhile.
    lesson->run(practice::Command::Pause);
}

int PlayerWindow::reviewsDue() const
{
    return lesson->store() ? lesson->store()->dueCount(QDate::currentDate()) : 0;
}

QString PlayerWindow::reviewText() const
{
    if (reviewRound && reviewRound->isActive())
        return tr("End the Review");
    const int due = reviewsDue();
    return due > 0 ? tr("Review (%n due)", nullptr, due) : tr("Review (none due)");
}

void PlayerWindow::showReviewsDue()
{
    if (!mapReviewButton)
        return;
    mapReviewButton->setText(reviewText());
    mapReviewButton->setEnabled((reviewRound && reviewRound->isActive()) || reviewsDue() > 0);
}

void PlayerWindow::startReview()
{
    if (reviewRound->isActive()) {
        endReview();
        return;
    }
    const QVector<ReviewCard> due =
        lesson->store() ? lesson->store()->dueCards(QDate::currentDate()) : QVector<ReviewCard>();
    if (due.isEmpty()) {
        showNotice(tr("Nothing is due for review today: the sentences you miss come back here on their days."));
        editor->tell(tr("Nothing is due for review today."));
        showReviewsDue();
        return;
    }
    reviewRound->begin(due);
    reviewSkipsTold = 0;
    // Each sentence stays until the learner goes on: the next one of the
    // recording is not the review's.
    drill::SentenceDrill::Settings held = lesson->drill()->settings();
    reviewHeldAdvance = held.advance;
    if (held.advance) {
        held.advance = false;
        lesson->drill()->setSettings(held);
    }
    nextReviewCard();
}

void PlayerWindow::nextReviewCard()
{
    reviewWaiting = false;
    while (const std::optional<ReviewCard> card = reviewRound->next()) {
        const QFileInfo file(card->path);
        if (!file.isFile()) {
            reviewRound->skip(tr("%1 is moved or gone (its sentences come back when you open it again)")
                                  .arg(shownName(card->path)));
            continue;
        }
        const bool opened = card->path == lesson->recording() || [&] {
            const QScopedValueRollback<bool> opening(reviewOpening, true);
            return openFile(card->path);
        }();
        if (!opened) {
            reviewRound->skip(tr("%1 cannot be played").arg(shownName(card->path)));
            continue;
        }
        reviewWaiting = true;
        whenSentencesFound([this] { playReviewCard(); });
        return;
    }
    endReview();
}

int PlayerWindow::reviewSentence(const ReviewCard& card) const
{
    // The card's answer among the drill's sentences, the one nearest where
    // it was: the sentences are numbered anew when a transcript is aligned
    // again, the answer stays.
    const drill::SentenceDrill* drilled = lesson->drill();
    if (!drilled->hasAnswers())
        return -1;
    const QString wanted = card.answer.simplified();
    int best = -1;
    for (int i = 0; i < drilled->count(); ++i) {
        if (drilled->answer(i).simplified() != wanted)
            continue;
        if (best < 0 || std::abs(drilled->sentenceIn(i) - card.start) < std::abs(drilled->sentenceIn(best) - card.start))
            best = i;
    }
    return best;
}

void PlayerWindow::playReviewCard()
{
    if (!reviewWaiting || !reviewRound->hasCurrent() || !media)
        return;
    drill::SentenceDrill* drilled = lesson->drill();
    const ReviewCard& card = reviewRound->current();
    if (QFileInfo(lesson->recording()) != QFileInfo(card.path)) {
        // The learner opened another recording meanwhile: the review gives way.
        endReview();
        return;
    }
    const int sentence = reviewSentence(card);
    if (sentence < 0) {
        reviewRound->skip(tr("“%1” is no longer a sentence of %2").arg(shownSentence(card.answer), shownName(card.path)));
        nextReviewCard();
        return;
    }
    reviewWaiting = false;
    drilled->go(sentence);
    editor->startLineFor(sentence);
    showEditorForTyping();
    QString said = tr("Review %1 of %2: type what you hear and check it; %3 goes on to the next.")
                       .arg(reviewRound->position())
                       .arg(reviewRound->total())
                       .arg(keyText(practice::Command::NextSentence));
    // What was skipped on the way here is said now, and again at the end.
    const QStringList skipped = reviewRound->skipped().mid(reviewSkipsTold);
    reviewSkipsTold = int(reviewRound->skipped().size());
    if (!skipped.isEmpty())
        said = tr("Skipped: %1.").arg(skipped.join(QStringLiteral("; "))) + QLatin1Char(' ') + said;
    showNotice(said);
    editor->tell(said);
    showReviewsDue();
}

void PlayerWindow::reviewChecked(const checking::Outcome& outcome)
{
    showReviewsDue();
    if (!reviewRound->hasCurrent() || reviewWaiting)
        return;
    const ReviewCard& card = reviewRound->current();
    if (QFileInfo(outcome.recording).absoluteFilePath() != QFileInfo(card.path).absoluteFilePath()
        || outcome.sentence != reviewSentence(card))
        return;
    if (!reviewRound->isCurrentChecked())
        reviewRound->checked();
    const int left = reviewRound->total() - reviewRound->position();
    const QString said = left > 0 ? tr("Checked. %1: the next sentence of the review (%n left).", nullptr, left)
                                        .arg(keyText(practice::Command::NextSentence))
                                  : tr("Checked: that was the last. %1 ends the review.")
                                        .arg(keyText(practice::Command::NextSentence));
    editor->tell(said);
}

void PlayerWindow::endReview()
{
    if (!reviewRound->isActive())
        return;
    const int checked = reviewRound->checkedCount();
    const QStringList skipped = reviewRound->skipped();
    reviewRound->end();
    reviewWaiting = false;
    if (std::exchange(reviewHeldAdvance, false)) {
        drill::SentenceDrill::Settings restored = lesson->drill()->settings();
        restored.advance = true;
        lesson->drill()->setSettings(restored);
    }
    QString said = tr("The review is over: %n sentence(s) checked.", nullptr, checked);
    if (!skipped.isEmpty())
        said += QLatin1Char(' ') + tr("Skipped: %1.").arg(skipped.join(QStringLiteral("; ")));
    const int due = reviewsDue();
    if (due > 0)
        said += QLatin1Char(' ') + tr("Still due today: %n.", nullptr, due);
    showNotice(said);
    editor->tell(said);
    showReviewsDue();
}
