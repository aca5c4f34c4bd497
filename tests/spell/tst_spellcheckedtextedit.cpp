/*
 * Drives a shown SpellCheckedTextEdit with the American and British dictionaries copied from the
 * program folder. It checks which words get the red spell-check underline, how the context menu is
 * built and what its actions do. initTestCase makes a temporary folder with spell/dict and
 * spell/users the current folder and picks en_US in test-mode settings; init then deletes the user
 * word list and builds a fresh 600 by 300 editor for each test. Menu state lives in static members
 * of SpellCheckedTextEdit (selectedWord, sharedSpeller, suggestionActions, addToDictionaryAction),
 * which createSpellMenu fills and later checks read.
 */
#include "spellcheckedtextedit.h"
#include "dictionarychoice.h"
#include "misspellinghighlighter.h"
#include "speller.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

class tst_SpellCheckedTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void underlines_data();
    void underlines();
    void underlineFollowsTyping();
    void menuOnAWord();
    void menuWithASelection();
    void choosingASuggestionReplacesTheWord();
    void addingAWord();
    void addingForTheDialog();
    void pasteNeedsText();
    void britishOrAmerican();

private:
    // The underlined pieces of the first paragraph.
    QStringList underlined() const;
    // The viewport point over the middle of the first occurrence of `word`.
    QPoint pointAt(const QString& word) const;

    QTemporaryDir home; // a program folder of our own: spell/dict, spell/users
    // Rebuilt in init and destroyed in cleanup, so no text, cursor or highlight state carries from
    // one test to the next.
    std::unique_ptr<SpellCheckedTextEdit> edit;
};

void tst_SpellCheckedTextEdit::initTestCase()
{
    QVERIFY(home.isValid());
    QDir folder(home.path());
    QVERIFY(folder.mkpath(QStringLiteral("spell/dict")));
    QVERIFY(folder.mkpath(QStringLiteral("spell/users")));
    // Both pairs are needed, because britishOrAmerican switches to en_GB.
    for (const char* file : {"en_US.aff", "en_US.dic", "en_GB.aff", "en_GB.dic"})
        QVERIFY(QFile::copy(QStringLiteral(LENMOSS_PROGRAM_DIR "/spell/dict/") + QLatin1String(file),
                            home.filePath(QStringLiteral("spell/dict/") + QLatin1String(file))));
    QVERIFY(QDir::setCurrent(home.path()));
    // These tests spell American English; the choice is kept in test settings.
    QStandardPaths::setTestModeEnabled(true);
    // Set once, before init builds any editor.
    dictionarychoice::choose(QStringLiteral("en_US"));
}

void tst_SpellCheckedTextEdit::init()
{
    // Every test starts without a user word list, so words added in one test cannot leak into the
    // next. The editor then warns that the list cannot be opened, and ignoreMessage must expect
    // that warning before the constructor runs.
    QFile::remove(dictionarychoice::userWordList());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^User dictionary in .* could not be opened$")));
    edit = std::make_unique<SpellCheckedTextEdit>();
    edit->resize(600, 300);
    edit->show();
    // Waits for the window so that the layouts, and with them cursorRect in pointAt, are valid.
    QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
}

void tst_SpellCheckedTextEdit::cleanup()
{
    edit.reset();
}

QStringList tst_SpellCheckedTextEdit::underlined() const
{
    QStringList pieces;
    // Walks every block, not only the first, and collects the text of each range drawn with a red
    // SpellCheckUnderline. A word misspelt twice therefore appears twice, in layout order.
    for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline
                && range.format.underlineColor() == QColor(Qt::red))
                pieces.append(block.text().mid(range.start, range.length));
        }
    }
    return pieces;
}

QPoint tst_SpellCheckedTextEdit::pointAt(const QString& word) const
{
    QTextCursor cursor(edit->document());
    // Puts the cursor halfway into the word so the point falls inside it rather than on a
    // boundary: recieve in "We recieve letters." starts at 3, and 3 + 7 / 2 = 6. Only the first
    // occurrence is found.
    cursor.setPosition(static_cast<int>(edit->toPlainText().indexOf(word) + word.size() / 2));
    return edit->cursorRect(cursor).center();
}

void tst_SpellCheckedTextEdit::underlines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Expected pieces are listed in text order.
    QTest::newRow("two misspellings") << "Ths is a tset of the checker." << QStringList{QStringLiteral("Ths"), QStringLiteral("tset")};
    // Commas, quotes, dashes, brackets and tabs are no words: never red.
    QTest::newRow("punctuation") << "Well, \"yes\" - (no)!\tIt's fine; isn't it?" << QStringList{};
    QTest::newRow("numbers and symbols") << "In 2026, 3.5 kg cost €12 & more." << QStringList{};
    // Debian's en_US has no accented words; each is checked whole.
    QTest::newRow("the program's own words") << "Lenmoss plays, F5 stops." << QStringList{};
    QTest::newRow("accents") << "A naïve café owner wrote recieve." << QStringList{QStringLiteral("naïve"), QStringLiteral("café"), QStringLiteral("recieve")};
    QTest::newRow("empty") << "" << QStringList{};
}

void tst_SpellCheckedTextEdit::underlines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    edit->setPlainText(text);
    QCOMPARE(underlined(), expected);
}

void tst_SpellCheckedTextEdit::underlineFollowsTyping()
{
    edit->setPlainText(QString());
    // Keys go to the viewport, so highlighting is shown to run on edits as they are typed, not
    // only on setPlainText.
    QTest::keyClicks(edit->viewport(), QStringLiteral("I hear teh "));
    QCOMPARE(underlined(), QStringList{QStringLiteral("teh")});
    // Correct it: the underline goes.
    QTextCursor cursor(edit->document());
    cursor.setPosition(7);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("the"));
    QCOMPARE(underlined(), QStringList{});
}

void tst_SpellCheckedTextEdit::menuOnAWord()
{
    edit->setPlainText(QStringLiteral("We recieve letters."));
    // The menu is owned here. With no selection, building it selects the word under the point and
    // records it in selectedWord.
    std::unique_ptr<QMenu> menu(edit->createSpellMenu(pointAt(QStringLiteral("recieve"))));
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("recieve")); // the word under the pointer
    QCOMPARE(SpellCheckedTextEdit::selectedWord, QStringLiteral("recieve"));

    const QList<QAction*> entries = menu->actions();
    // The smallest menu is copy, cut, paste, a separator, one suggestion, a separator and the add
    // action.
    QVERIFY(entries.size() >= 8);
    QCOMPARE(entries[0]->text(), QStringLiteral("&Copy"));
    QCOMPARE(entries[1]->text(), QStringLiteral("&Cut"));
    QCOMPARE(entries[2]->text(), QStringLiteral("&Paste"));
    QVERIFY(entries[3]->isSeparator());
    const QStringList suggestions = SpellCheckedTextEdit::sharedSpeller->suggest(QStringLiteral("recieve"));
    QVERIFY(suggestions.contains(QStringLiteral("receive")));
    for (int i = 0; i < suggestions.size(); ++i) {
        QCOMPARE(entries[4 + i]->text(), suggestions[i]); // all of them, in the speller's order
        QVERIFY(entries[4 + i]->font().bold());
    }
    QVERIFY(entries[4 + suggestions.size()]->isSeparator());
    QCOMPARE(entries.last(), SpellCheckedTextEdit::addToDictionaryAction);
    QCOMPARE(entries.last()->text(), QStringLiteral("Add to dictionary"));
    // The total is the four fixed entries, one entry per suggestion, a separator and the add
    // action.
    QCOMPARE(entries.size(), 4 + suggestions.size() + 2);

    // A correct word is offered for the dictionary too.
    edit->setTextCursor(QTextCursor(edit->document()));
    std::unique_ptr<QMenu> second(edit->createSpellMenu(pointAt(QStringLiteral("letters"))));
    QCOMPARE(second->actions().last(), SpellCheckedTextEdit::addToDictionaryAction);
}

void tst_SpellCheckedTextEdit::menuWithASelection()
{
    edit->setPlainText(QStringLiteral("We recieve letters."));
    QTextCursor cursor(edit->document());
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    std::unique_ptr<QMenu> menu(edit->createSpellMenu(pointAt(QStringLiteral("recieve"))));
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("We")); // kept
    // With a selection the menu has only the edit entries, and selectedWord stays empty.
    QCOMPARE(menu->actions().size(), 4); // copy, cut, paste, separator
    QVERIFY(menu->actions()[0]->isEnabled()); // text is selected
    QVERIFY(SpellCheckedTextEdit::selectedWord.isEmpty());
}

void tst_SpellCheckedTextEdit::choosingASuggestionReplacesTheWord()
{
    edit->setPlainText(QStringLiteral("We recieve letters."));
    std::unique_ptr<QMenu> menu(edit->createSpellMenu(pointAt(QStringLiteral("recieve"))));
    QAction* receive = nullptr;
    // suggestionActions holds the entries from the last createSpellMenu; triggering one replaces
    // the selected word, after which no underline remains.
    for (QAction* a : SpellCheckedTextEdit::suggestionActions) {
        if (a->text() == QLatin1String("receive"))
            receive = a;
    }
    QVERIFY(receive);
    receive->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("We receive letters."));
    QCOMPARE(underlined(), QStringList{});
}

void tst_SpellCheckedTextEdit::addingAWord()
{
    edit->setPlainText(QStringLiteral("Zorblat plays it.\nZorblat again."));
    // Marked as saved so the test can show that adding a word does not mark the text modified.
    edit->document()->setModified(false); // a saved transcript
    QCOMPARE(underlined(), (QStringList{QStringLiteral("Zorblat"), QStringLiteral("Zorblat")}));
    std::unique_ptr<QMenu> menu(edit->createSpellMenu(pointAt(QStringLiteral("Zorblat"))));
    // The add action works on selectedWord, recorded when the menu was built over the first
    // Zorblat.
    SpellCheckedTextEdit::addToDictionaryAction->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Zorblat plays it.\nZorblat again."));
    QCOMPARE(underlined(), QStringList{}); // at once, in every paragraph
    // Nothing was typed: still saved, and nothing to undo.
    QVERIFY(!edit->document()->isModified());
    QVERIFY(!edit->document()->isUndoAvailable());
    QFile user(dictionarychoice::userWordList());
    QVERIFY(user.open(QIODevice::ReadOnly));
    // The word is appended to the user list with a line end.
    QCOMPARE(user.readAll(), QByteArray("Zorblat\n"));
}

void tst_SpellCheckedTextEdit::addingForTheDialog()
{
    edit->setPlainText(QStringLiteral("A frobnitz here."));
    QTextCursor cursor(edit->document());
    cursor.setPosition(2); // a check run leaves the cursor at the word's start
    edit->setTextCursor(cursor);
    // With nothing selected, the word starting at the cursor is the one recorded and added.
    edit->addToDictionaryS();
    QCOMPARE(SpellCheckedTextEdit::selectedWord, QStringLiteral("frobnitz"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("A frobnitz here."));
    QCOMPARE(underlined(), QStringList{});
    QVERIFY(SpellCheckedTextEdit::sharedSpeller->spell(QStringLiteral("frobnitz")));
}

void tst_SpellCheckedTextEdit::pasteNeedsText()
{
    // Starts with an empty clipboard so that Paste begins disabled.
    QApplication::clipboard()->clear();
    edit->setPlainText(QStringLiteral("word"));
    std::unique_ptr<QMenu> menu(edit->createSpellMenu(pointAt(QStringLiteral("word"))));
    QVERIFY(!menu->actions()[2]->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("some text"));
    // QTRY_VERIFY keeps processing events until Paste is enabled, giving the clipboard change time
    // to reach the menu.
    QTRY_VERIFY(menu->actions()[2]->isEnabled());
}

void tst_SpellCheckedTextEdit::britishOrAmerican()
{
    edit->setPlainText(QStringLiteral("The colour of the harbour.\nThe color of the harbor."));
    QCOMPARE(underlined(), (QStringList{QStringLiteral("colour"), QStringLiteral("harbour")}));
    // Switching the dictionary re-checks the existing text at once, and the American spellings are
    // now the ones underlined.
    edit->setDictionary(QStringLiteral("en_GB"));
    QCOMPARE(underlined(), (QStringList{QStringLiteral("color"), QStringLiteral("harbor")}));
    // The learner's own words are known in either.
    QVERIFY(SpellCheckedTextEdit::sharedSpeller->addToUserDictionary(QStringLiteral("Zorblat")));
    edit->setDictionary(QStringLiteral("en_US"));
    QVERIFY(SpellCheckedTextEdit::sharedSpeller->spell(QStringLiteral("Zorblat")));
    QCOMPARE(underlined(), (QStringList{QStringLiteral("colour"), QStringLiteral("harbour")}));
}

LENMOSS_TEST_MAIN(tst_SpellCheckedTextEdit)
#include "tst_spellcheckedtextedit.moc"
