// The dictation check in the editor: the results pane under the text, its
// keys, the lesson's results and the reference text.

#include "textedit.h"

#include "checkpane.h"
#include "spellcheckedtextedit.h"
#include "dictationchecker.h"
#include "lessonresults.h"
#include "paragraphsentence.h"
#include "windowsystem.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>

void TextEdit::setupChecking()
{
    checker = new checking::DictationChecker(this);
    checkPane = new checking::CheckPane(this);
    checkDock = new QDockWidget(tr("Check"), this);
    checkDock->setObjectName(QStringLiteral("checkDock"));
    checkDock->setFeatures(QDockWidget::DockWidgetClosable);
    // Its own colours for its title, whatever the frame paints behind it.
    checkDock->setPalette(QApplication::palette());
    checkDock->setAutoFillBackground(true);
    checkDock->setWidget(checkPane);
    addDockWidget(Qt::BottomDockWidgetArea, checkDock);
    checkDock->hide(); // until the first check
    connect(checker, &checking::DictationChecker::checked, checkPane, &checking::CheckPane::showOutcome);
    connect(checker, &checking::DictationChecker::hinted, checkPane, &checking::CheckPane::showHint);
    connect(checker, &checking::DictationChecker::problem, checkPane, &checking::CheckPane::showProblem);
    // What the pane's buttons and words do, the keyboard back in the text
    // where the learner was typing (a click leaves it on the button or the
    // word's link: typing would go nowhere and Return hear the word again).
    connect(checkPane, &checking::CheckPane::checkRequested, this, [this] {
        checkDictation();
        focusText();
    });
    connect(checkPane, &checking::CheckPane::hintRequested, this, [this](checking::Hint kind) {
        giveHint(static_cast<int>(kind));
        focusText();
    });
    connect(checkPane, &checking::CheckPane::resultsRequested, this, &TextEdit::showLessonResults);
    connect(checkPane, &checking::CheckPane::referenceRequested, this, &TextEdit::importReference);
    connect(checkPane, &checking::CheckPane::wordRequested, this, [this](qint64 start, qint64 end) {
        emit hearRequested(start, end);
        focusText();
    });
    connect(checker, &checking::DictationChecker::hearRequested, this, &TextEdit::hearRequested);
}

void TextEdit::showCheckPane()
{
    const bool first = checkDock->isHidden();
    checkDock->show();
    checkDock->raise();
    if (first) // a third of the editor: the text keeps most of the room
        resizeDocks({checkDock}, {std::max(checkPane->minimumSizeHint().height(), height() / 3)}, Qt::Vertical);
    // Once the pane is laid out: the editor still whole on its screen, and
    // the line just checked in sight.
    QTimer::singleShot(0, this, [this] {
        keepOnScreen();
        textEdit->ensureCursorVisible();
    });
}

void TextEdit::keepOnScreen()
{
    const QScreen* shown = screen();
    if (!shown || isMaximized() || isFullScreen())
        return;
    const QRect room = shown->availableGeometry();
    const QRect frame = frameGeometry();
    if (room.contains(frame))
        return;
    const QSize margins = frame.size() - size();
    const QSize fits = frame.size().boundedTo(room.size());
    resize(fits - margins);
    if (windowsystem::placesWindows())
        return; // the window system keeps it on the screen
    move(std::clamp(frame.left(), room.left(), room.right() + 1 - fits.width()),
         std::clamp(frame.top(), room.top(), room.bottom() + 1 - fits.height()));
}

bool TextEdit::checkingKey(QKeyEvent* event, bool press)
{
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    const int key = event->key();
    const bool ours = key == Qt::Key_Return || key == Qt::Key_Enter || (key >= Qt::Key_1 && key <= Qt::Key_4);
    if (!ours)
        return false;
    if (!press) {
        event->accept(); // a shortcut elsewhere would take it first
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        checkDictation();
    else
        giveHint(key - Qt::Key_1);
    return true;
}

void TextEdit::paragraphTyped(const QKeyEvent* event)
{
    // A paragraph belongs to the sentence drilled while the learner first
    // types in it, and stays that sentence's.
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    const QTextBlock block = textEdit->textCursor().block();
    if (paragraphsentence::of(block) >= 0)
        return;
    if (const int drilled = checker->currentSentence(); drilled >= 0)
        paragraphsentence::set(block, drilled);
}

void TextEdit::startLineFor(int sentence)
{
    QTextCursor cursor(textEdit->document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().trimmed().isEmpty() || paragraphsentence::of(cursor.block()) >= 0)
        cursor.insertBlock();
    paragraphsentence::set(cursor.block(), sentence);
    textEdit->setTextCursor(cursor);
    textEdit->ensureCursorVisible();
}

void TextEdit::tell(const QString& text)
{
    statusBar()->showMessage(text);
}

void TextEdit::checkDictation()
{
    showCheckPane();
    // The learner types each sentence in a paragraph of its own: the one
    // at the cursor is checked against the sentence it was typed for (or
    // the one it matches, which it then belongs to); without subtitles the
    // whole text goes against a reference.
    const QTextBlock block = textEdit->textCursor().block();
    int against = -1;
    if (checker->check(block.text(), paragraphsentence::of(block), textEdit->toPlainText(), &against) && against >= 0)
        paragraphsentence::set(block, against);
}

void TextEdit::giveHint(int kind)
{
    showCheckPane();
    const QTextBlock block = textEdit->textCursor().block();
    checker->hint(static_cast<checking::Hint>(kind), block.text(), paragraphsentence::of(block),
                  textEdit->toPlainText());
}

void TextEdit::showLessonResults()
{
    QString of = checker->currentRecording();
    if (of.isEmpty())
        of = recording;
    if (of.isEmpty()) {
        checkPane->showProblem(tr("Open a recording to see its results."));
        showCheckPane();
        return;
    }
    auto* dialog = new checking::LessonResultsDialog(of, checker->history(of), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow(); // the keyboard in it: Esc closes it
}

bool TextEdit::takeUpReference(const QString& path)
{
    QString error;
    return checker->importReference(path, &error);
}

QSet<int> TextEdit::typedSentences() const
{
    QSet<int> typed;
    for (QTextBlock block = textEdit->document()->begin(); block.isValid(); block = block.next()) {
        const int sentence = paragraphsentence::of(block);
        if (sentence >= 0 && !block.text().trimmed().isEmpty())
            typed.insert(sentence);
    }
    return typed;
}

QTextEdit* TextEdit::textArea() const
{
    return textEdit;
}

QTextDocument* TextEdit::textDocument() const
{
    return textEdit->document();
}

void TextEdit::offerHearingWords(bool offered)
{
    hearWordAction->setVisible(offered);
    checkPane->offerHearingWords(offered);
}

void TextEdit::renumberSentences(const QVector<int>& newOfOld)
{
    bool changed = false;
    for (QTextBlock block = textEdit->document()->begin(); block.isValid(); block = block.next()) {
        const int old = paragraphsentence::of(block);
        if (old < 0)
            continue;
        const int now = old < newOfOld.size() ? newOfOld[old] : -1;
        if (now != old) {
            paragraphsentence::set(block, now);
            changed = true;
        }
    }
    if (changed)
        textEdit->document()->setModified(true); // kept with the transcript
}

void TextEdit::importReference()
{
    // A recording's text usually lies beside it: the recording's folder
    // first, then the document's, never the folder the program was
    // started from.
    const QString beside = !recording.isEmpty() ? recording : isGuide() ? QString() : fileName;
    const QString folder = !beside.isEmpty() && QFileInfo(beside).absoluteDir().exists()
                               ? QFileInfo(beside).absolutePath()
                               : QDir::homePath();
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Reference Text"), folder,
                                                        tr("Text Files (*.txt);;All Files (*)"));
    if (chosen.isEmpty())
        return;
    QString error;
    if (!checker->importReference(chosen, &error)) {
        QMessageBox::warning(this, tr("Lenmoss"), error);
        return;
    }
    showCheckPane();
    checkPane->showHint(tr("The whole transcript is now checked against %1 when no sentence with subtitles is "
                           "drilled.")
                            .arg(QFileInfo(chosen).fileName()));
    emit referenceChosen(chosen);
}
