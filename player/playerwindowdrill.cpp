// The sentence drill in the player: its keys, its settings in the
// right-click menu, the sentence number beside the time.

#include "playerwindow.h"

#include "alignmentfinder.h"
#include "dictationchecker.h"
#include "keytable.h"
#include "lessoncontroller.h"
#include "media.h"
#include "sentencedrill.h"
#include "safefile.h"
#include "textedit.h"
#include "drillchoices.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

namespace {

const QString repeatsKey = QStringLiteral("drill/repeats");
const QString pauseKey = QStringLiteral("drill/pause");
const QString pauseSecondsKey = QStringLiteral("drill/pauseSeconds");
const QString pauseFactorKey = QStringLiteral("drill/pauseFactor");
const QString advanceKey = QStringLiteral("drill/advance");

} // namespace

// Loads the saved drill settings into the lesson's drill, then connects the drill to the lesson,
// the editor and its checker. It ends by drawing the sentence label for the drill as it is now.
void PlayerWindow::setUpDrill()
{
    drill::SentenceDrill* sentenceDrill = lesson->drill();
    QSettings settings;
    drill::SentenceDrill::Settings chosen;
    // With nothing saved, the defaults are no repeats, pause kind 0, 5 seconds, a factor of 1 and
    // no advance.
    chosen.repeats = settings.value(repeatsKey, 0).toInt();
    // A stored number outside 0 to 2 is clamped before the cast, so a stored 7 becomes 2 and -1
    // becomes 0.
    chosen.pause = static_cast<drill::SentenceDrill::Pause>(std::clamp(settings.value(pauseKey, 0).toInt(), 0, 2));
    chosen.pauseSeconds = settings.value(pauseSecondsKey, 5.0).toDouble();
    chosen.pauseFactor = settings.value(pauseFactorKey, 1.0).toDouble();
    chosen.advance = settings.value(advanceKey, false).toBool();
    sentenceDrill->setSettings(chosen);
    connect(lesson, &practice::LessonController::sentenceChanged, this, &PlayerWindow::updateSentenceLabel);
    connect(lesson, &practice::LessonController::lessonEnded, this, &PlayerWindow::showLessonEnd);
    // Progress is shown only while no sentence has been found. Once the drill has any, the label
    // belongs to the sentence number and progress is ignored.
    connect(sentenceDrill, &drill::SentenceDrill::progress, this, [this](int percent) {
        if (lesson->drill()->count() > 0)
            return;
        // For example, 40 shows "Finding sentences 40 %". At 100 the text is emptied and the label
        // hidden.
        sentenceLabel->setText(percent < 100 ? tr("Finding sentences %1 %").arg(percent) : QString());
        sentenceLabel->setVisible(percent < 100);
    });
    connect(editor, &TextEdit::typing, sentenceDrill, &drill::SentenceDrill::typed);
    // A reference text of a recording without subtitles is its transcript:
    // aligned, its sentences are the drill's.
    connect(editor, &TextEdit::referenceChosen, sentenceDrill, &drill::SentenceDrill::useTranscript);
    // Chosen mid-lesson, its sentences take the place of others: the lines
    // typed for them go with them.
    connect(sentenceDrill, &drill::SentenceDrill::renumbered, editor, &TextEdit::renumberSentences);
    // What the editor checks the learner's paragraphs against: the drill's
    // subtitles, and which sentence is drilled now (a paragraph first typed
    // in then belongs to it).
    editor->dictationChecker()->setAnswerSource([this] {
        checking::Answer answer;
        answer.recording = lesson->recording();
        const drill::SentenceDrill* drilled = lesson->drill();
        const int current = drilled->current();
        answer.sentence = current;
        // Without answers, the checker gets only the recording and the current sentence; text,
        // sentences and spans stay empty.
        if (drilled->hasAnswers()) {
            answer.text = drilled->answer(current);
            // Sentences and spans are filled in the same loop, so spans[i] is the in and out of
            // sentences[i].
            for (int i = 0; i < drilled->count(); ++i) {
                answer.sentences << drilled->answer(i);
                answer.spans.append({drilled->sentenceIn(i), drilled->sentenceOut(i)});
            }
        }
        return answer;
    });
    // Where the answer's words are said (an aligned transcript): a word is
    // heard alone from the results pane.
    editor->dictationChecker()->setWordTimes([this](int sentence) {
        QVector<checking::SaidWord> said;
        // The drill's timed words become the checker's SaidWords, one for one and in the same
        // order.
        for (const align::TimedWord& word : lesson->drill()->wordsOf(sentence))
            said.append({word.text, word.start, word.end});
        return said;
    });
    connect(editor, &TextEdit::hearRequested, this, [this](qint64 start, qint64 end) {
        // Without a loaded recording, a request to hear a word does nothing.
        if (media)
            lesson->drill()->hearAlone(start, end);
    });
    // Drawn once here, so the label is right before the first sentenceChanged arrives.
    updateSentenceLabel();
}

// The label's tooltip whenever its sentence is not doubtful.
QString PlayerWindow::drillToolTip() const
{
    return tr("The sentence drill: Alt+Down next sentence, Alt+Up previous, Alt+Left again (also while typing); its "
              "settings are in the right-click menu");
}

void PlayerWindow::updateSentenceLabel()
{
    // Hearing single words is offered only when the drill knows where its words are said.
    editor->offerHearingWords(lesson->drill()->hasWordTimes());
    const int count = lesson->drill()->count();
    // Hidden when there are no sentences or no recording; on the early return the hidden label
    // keeps its old text.
    sentenceLabel->setVisible(count > 0 && media);
    if (count == 0)
        return;
    const int current = lesson->drill()->current();
    // A sentence the aligner placed without being sure: marked, and said
    // why, so that a wrong answer is not taken for the learner's mistake.
    const bool doubtful = lesson->drill()->isDoubtful(current);
    // A current below 0 means no sentence is drilled yet and shows a dash; otherwise it counts
    // from 1. Current 0 of 12 shows "1 / 12".
    sentenceLabel->setText(current < 0  ? tr("– / %1").arg(count)
                           : doubtful ? tr("%1 / %2 (unsure)").arg(current + 1).arg(count)
                                      : tr("%1 / %2").arg(current + 1).arg(count));
    sentenceLabel->setToolTip(doubtful ? tr("The aligner is not sure this sentence is where it plays (few of its words "
                                            "were heard as the transcript has them, or its sound fits them poorly): "
                                            "check it by ear before trusting its answer.")
                                       : drillToolTip());
}

void PlayerWindow::saveDrillSettings()
{
    // Starts from the drill's live settings, the ones the menu last set.
    drill::SentenceDrill::Settings chosen = lesson->drill()->settings();
    // While reviewHeldAdvance is set, advance is saved as true whatever the drill holds now.
    if (reviewHeldAdvance)
        chosen.advance = true; // held for the review only
    QSettings settings;
    settings.setValue(repeatsKey, chosen.repeats);
    // Saved as a number; setUpDrill reads it back through the clamp.
    settings.setValue(pauseKey, static_cast<int>(chosen.pause));
    settings.setValue(pauseSecondsKey, chosen.pauseSeconds);
    settings.setValue(pauseFactorKey, chosen.pauseFactor);
    settings.setValue(advanceKey, chosen.advance);
}

void PlayerWindow::saveAlignedSubtitles()
{
    const align::Alignment& aligned = lesson->drill()->alignment();
    // With no sentence placed there is nothing to write, and no dialog opens.
    if (aligned.foundCount() == 0)
        return;
    const QFileInfo recording(lesson->recording());
    // The suggested name is the recording's own folder and base name with .srt: talk.mp4 is
    // offered as talk.srt beside it.
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save as Subtitles"), recording.dir().filePath(recording.completeBaseName() + QStringLiteral(".srt")),
        tr("SubRip Subtitles (*.srt)"));
    // A cancelled dialog returns an empty name, and nothing is written.
    if (chosen.isEmpty())
        return;
    // From the start of the file, as subtitle files count.
    QString error;
    // A negative start position is passed as 0.
    if (!storage::writeWhole(chosen, align::srtText(aligned, std::max<int64_t>(0, media->startPosition())), &error,
                             true)) {
        // On failure the reason is shown and no notice follows.
        QMessageBox::warning(this, tr("Lenmoss"), tr("The subtitles could not be saved: %1").arg(error));
        return;
    }
    showNotice(tr("The sentences are saved as %1.").arg(QFileInfo(chosen).fileName()));
}

// The submenu is built anew each time it is asked for, so its enabled entries and checks reflect
// the drill at that moment.
void PlayerWindow::addDrillMenu(QMenu& menu, bool fromEditor)
{
    using practice::Command;
    QMenu* drillMenu = menu.addMenu(tr("Sentence Drill"));
    drillMenu->setObjectName(QStringLiteral("drillMenu"));
    const bool any = lesson->drill()->count() > 0;
    addCommand(*drillMenu, Command::NextSentence, fromEditor)->setEnabled(any);
    // Previous needs a sentence before the current one. Again needs only a current sentence,
    // whatever the count.
    addCommand(*drillMenu, Command::PreviousSentence, fromEditor)->setEnabled(any && lesson->drill()->current() > 0);
    addCommand(*drillMenu, Command::SentenceAgain, fromEditor)->setEnabled(lesson->drill()->current() >= 0);
    // The answer key: shown only when asked for.
    QAction* answer = addCommand(*drillMenu, Command::ShowAnswer, fromEditor);
    answer->setEnabled(lesson->drill()->hasAnswers() && lesson->drill()->current() >= 0);
    QAction* save = drillMenu->addAction(tr("Save as Subtitles…"), this, &PlayerWindow::saveAlignedSubtitles);
    save->setObjectName(QStringLiteral("saveAsSubtitles"));
    save->setEnabled(lesson->drill()->alignment().foundCount() > 0);
    drillMenu->addSeparator();

    // A snapshot used only to set the check marks. choose reads the settings again when an entry
    // is triggered.
    const drill::SentenceDrill::Settings chosen = lesson->drill()->settings();
    // Applies one change to the drill's settings as they are when the entry is triggered, gives
    // them back to the drill and saves them at once.
    const auto choose = [this](const std::function<void(drill::SentenceDrill::Settings&)>& change) {
        drill::SentenceDrill::Settings changed = lesson->drill()->settings();
        change(changed);
        lesson->drill()->setSettings(changed);
        saveDrillSettings();
    };

    QMenu* repeats = drillMenu->addMenu(tr("Repeat"));
    auto* repeatGroup = new QActionGroup(repeats);
    // Ten entries from 0 to 9, with a separator after 0. The action group keeps just one checked.
    for (int n = 0; n <= 9; ++n) {
        QAction* action = repeats->addAction(drillchoices::repeatsName(n));
        action->setCheckable(true);
        action->setChecked(chosen.repeats == n);
        repeatGroup->addAction(action);
        connect(action, &QAction::triggered, this, [choose, n] { choose([n](auto& s) { s.repeats = n; }); });
        if (n == 0)
            repeats->addSeparator();
    }

    QMenu* pauses = drillMenu->addMenu(tr("Pause to Write"));
    auto* pauseGroup = new QActionGroup(pauses);
    using Pause = drill::SentenceDrill::Pause;
    struct Choice {
        QString text;
        Pause kind;
        double value;
    };
    // The value is seconds for Fixed and a factor for Proportional, and is unused for None.
    const Choice choices[] = {{drillchoices::noPauseName(), Pause::None, 0.0},
                              {tr("2 Seconds"), Pause::Fixed, 2.0},
                              {tr("5 Seconds"), Pause::Fixed, 5.0},
                              {tr("10 Seconds"), Pause::Fixed, 10.0},
                              {tr("As Long as the Sentence"), Pause::Proportional, 1.0},
                              {tr("Twice as Long as the Sentence"), Pause::Proportional, 2.0}};
    for (const Choice& choice : choices) {
        QAction* action = pauses->addAction(choice.text);
        action->setCheckable(true);
        // Checked only on an exact match. A saved Fixed pause of 7 seconds, or a factor of 1.5,
        // checks no entry.
        action->setChecked(chosen.pause == choice.kind
                           && (choice.kind == Pause::None
                               || (choice.kind == Pause::Fixed ? chosen.pauseSeconds : chosen.pauseFactor)
                                      == choice.value));
        pauseGroup->addAction(action);
        connect(action, &QAction::triggered, this, [choose, choice] {
            choose([choice](auto& s) {
                // Only the field of the chosen kind is written; the other kind's value stays as
                // stored.
                s.pause = choice.kind;
                if (choice.kind == Pause::Fixed)
                    s.pauseSeconds = choice.value;
                else if (choice.kind == Pause::Proportional)
                    s.pauseFactor = choice.value;
            });
        });
    }

    QMenu* after = drillMenu->addMenu(tr("After the Last Repeat"));
    auto* afterGroup = new QActionGroup(after);
    QAction* stay = after->addAction(drillchoices::afterName(false));
    QAction* advance = after->addAction(drillchoices::afterName(true));
    for (QAction* action : {stay, advance}) {
        action->setCheckable(true);
        afterGroup->addAction(action);
    }
    (chosen.advance ? advance : stay)->setChecked(true);
    connect(stay, &QAction::triggered, this, [choose] { choose([](auto& s) { s.advance = false; }); });
    connect(advance, &QAction::triggered, this, [choose] { choose([](auto& s) { s.advance = true; }); });
}
