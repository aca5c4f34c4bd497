/*
 * Builds the spell-checked editor. The constructor ties copy, cut and paste to the selection and
 * the clipboard, loads the speller for the chosen dictionary into the class-wide pointers and
 * attaches the misspelling highlighter to the document. A right click builds a fresh menu from the
 * word under the pointer; its suggestion entries replace that word, and its add entry saves the
 * word and rehighlights. loadResource limits which pictures a document can pull in.
 */
#include "spellcheckedtextedit.h"

#include "misspellinghighlighter.h"
#include "dictionarychoice.h"
#include "speller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

// The highlighter and the menu slots reach the speller and the menu entries through these
// class-wide values.
Speller* SpellCheckedTextEdit::sharedSpeller = nullptr;
QString SpellCheckedTextEdit::selectedWord;
QList<QAction*> SpellCheckedTextEdit::suggestionActions;
QAction* SpellCheckedTextEdit::addToDictionaryAction = nullptr;
std::unique_ptr<Speller> SpellCheckedTextEdit::speller;
bool SpellCheckedTextEdit::toldSavingFailed = false;

SpellCheckedTextEdit::SpellCheckedTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    copyAction = new QAction(tr("&Copy"), this);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(false);
    connect(copyAction, &QAction::triggered, this, &QTextEdit::copy);
    // Copy and cut follow the selection: copyAvailable turns them on and off.
    connect(this, &QTextEdit::copyAvailable, copyAction, &QAction::setEnabled);

    cutAction = new QAction(tr("&Cut"), this);
    cutAction->setShortcut(QKeySequence::Cut);
    cutAction->setEnabled(false);
    connect(cutAction, &QAction::triggered, this, &QTextEdit::cut);
    connect(this, &QTextEdit::copyAvailable, cutAction, &QAction::setEnabled);

    pasteAction = new QAction(tr("&Paste"), this);
    pasteAction->setShortcut(QKeySequence::Paste);
    connect(pasteAction, &QAction::triggered, this, &QTextEdit::paste);
    if (QClipboard* clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &SpellCheckedTextEdit::clipboardDataChanged);
    // Called once here so that paste starts enabled only if the clipboard already holds text.
    clipboardDataChanged();

    loadSpeller(dictionarychoice::chosen());
    addToDictionaryAction = new QAction(tr("Add to dictionary"), this);
    connect(addToDictionaryAction, &QAction::triggered, this, &SpellCheckedTextEdit::addToDictionary);

    highlighter = new MisspellingHighlighter(document());
}

void SpellCheckedTextEdit::loadSpeller(const QString& dictionary)
{
    // Replacing the unique_ptr destroys the previous speller, so sharedSpeller is repointed right
    // after. Words added only at run time are lost, while the learner's list is read again from
    // its file.
    speller = std::make_unique<Speller>(dictionarychoice::dictionaryPath(dictionary),
                                        dictionarychoice::userWordList());
    sharedSpeller = speller.get();
    // The program's own words, which its guide uses: not the learner's
    // misspellings, and not written to the learner's dictionary.
    sharedSpeller->addWord(QStringLiteral("Lenmoss"));
    // F1 to F12, so key names in the text are not underlined.
    for (int key = 1; key <= 12; ++key)
        sharedSpeller->addWord(QStringLiteral("F%1").arg(key));
}

void SpellCheckedTextEdit::setDictionary(const QString& dictionary)
{
    loadSpeller(dictionary);
    if (highlighter)
        highlighter->rehighlight(); // the underlines follow at once
}

SpellCheckedTextEdit::~SpellCheckedTextEdit()
{
    // The highlighter belongs to the document, which may outlive the edit.
    delete highlighter;
    // The actions are children of this edit and are deleted with it, so the class-wide list and
    // pointer must not keep them.
    suggestionActions.clear();
    addToDictionaryAction = nullptr;
}

QMenu* SpellCheckedTextEdit::createSpellMenu(const QPoint& pos)
{
    selectedWord.clear();
    QTextCursor cursor = textCursor();
    // An existing selection is left as it is, and selectedWord stays empty, so it gets no
    // suggestions and no add entry. Otherwise the word under the pointer is selected and taken.
    const bool hadNoSelection = !cursor.hasSelection();
    if (hadNoSelection) {
        cursor = cursorForPosition(pos);
        cursor.select(QTextCursor::WordUnderCursor);
        setTextCursor(cursor);
        selectedWord = cursor.selectedText();
    }

    auto* menu = new QMenu(this);
    menu->addAction(copyAction);
    menu->addAction(cutAction);
    menu->addAction(pasteAction);
    menu->addSeparator();

    // The entries of an earlier menu are not used again.
    qDeleteAll(suggestionActions);
    suggestionActions.clear();
    const QStringList suggestions = selectedWord.isEmpty() ? QStringList() : sharedSpeller->suggest(selectedWord);
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(suggestion, this);
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
        connect(action, &QAction::triggered, this, &SpellCheckedTextEdit::replaceWord);
        suggestionActions.append(action);
    }
    menu->addActions(suggestionActions);

    // Add to dictionary is offered only when a word was actually found under the pointer.
    if (hadNoSelection && textCursor().hasSelection()) {
        menu->addSeparator();
        menu->addAction(addToDictionaryAction);
    }
    return menu;
}

QVariant SpellCheckedTextEdit::loadResource(int type, const QUrl& name)
{
    // A refused resource is answered with an empty value, not a null one:
    // the document would otherwise read the file itself.
    const QVariant refused = type == QTextDocument::ImageResource ? QVariant(QImage()) : QVariant(QString());
    // A data URL carries its bytes in the URL itself, so the base class decodes it.
    if (name.scheme() == QLatin1String("data"))
        return QTextEdit::loadResource(type, name);
    QUrl url = name;
    // A relative name is resolved against the document's base URL first, so the checks below see
    // the full URL.
    if (url.isRelative())
        url = document()->baseUrl().resolved(url);
    if (!url.isLocalFile() && !url.scheme().isEmpty())
        return refused; // remote: never fetched
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > maxImageBytes || !file.open(QIODevice::ReadOnly))
        return refused;
    // The read is capped as well, since the file may grow between the size check and the read.
    return file.read(maxImageBytes);
}

void SpellCheckedTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createSpellMenu(event->pos());
    // exec blocks until the menu closes, and a chosen entry's slot has run by then, so the menu
    // can be deleted right after.
    menu->exec(event->globalPos());
    delete menu;
}

void SpellCheckedTextEdit::replaceWord()
{
    // Each suggestion entry is connected here; its text replaces the word that was selected when
    // the menu was built.
    if (auto* action = qobject_cast<QAction*>(sender()))
        insertPlainText(action->text());
}

void SpellCheckedTextEdit::addToDictionary()
{
    const QString word = selectedWord;
    // There is nothing to add when the menu was opened on an existing selection or on no word.
    if (word.isEmpty())
        return;
    if (!sharedSpeller->addToUserDictionary(word) && !toldSavingFailed) {
        // Once a run: the word is accepted now, but the learner should know
        // that it will not be known next time.
        toldSavingFailed = true;
        QMessageBox::warning(this, tr("Add to dictionary"),
                             tr("\"%1\" is accepted until the program ends, but it could not be saved in "
                                "your dictionary (%2).")
                                 .arg(word, QDir::toNativeSeparators(dictionarychoice::userWordList())));
    }
    // Checked again where it is underlined: the text, its undo history and
    // its saved state stay as they were.
    highlighter->rehighlight();
}

void SpellCheckedTextEdit::addToDictionaryS()
{
    // Works like the menu's add entry, but for the word at the text cursor rather than under the
    // pointer; that word becomes the selection.
    selectedWord.clear();
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
    selectedWord = cursor.selectedText();
    addToDictionary();
}

void SpellCheckedTextEdit::clipboardDataChanged()
{
    const QClipboard* clipboard = QApplication::clipboard();
    pasteAction->setEnabled(clipboard && !clipboard->text().isEmpty());
}
