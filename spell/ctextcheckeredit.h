#ifndef CTEXTCHECKEREDIT_H
#define CTEXTCHECKEREDIT_H

#include <QList>
#include <QTextEdit>

#include <memory>

class CTextSyntaxHighlighter;
class QAction;
class QMenu;
class Speller;

// The editor's text area: a rich-text edit that underlines misspellings
// as the learner types and offers, on a right click, the clipboard, the
// speller's suggestions for the word under the pointer and "Add to
// dictionary". The speller is shared by the process (one edit exists).
class CTextCheckerEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CTextCheckerEdit(QWidget* parent = nullptr);
    ~CTextCheckerEdit() override;

    // The menu a right click at `pos` (viewport coordinates) shows; the
    // caller runs and deletes it.
    QMenu* createSpellMenu(const QPoint& pos);

    static Speller* sharedSpeller;
    static QString selectedWord;
    static QList<QAction*> suggestionActions;
    static QAction* addToDictionaryAction;

public slots:
    void replaceWord();
    void addToDictionary();
    void addToDictionaryS();
    void clipboardDataChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CTextSyntaxHighlighter* highlighter = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;

    static std::unique_ptr<Speller> speller; // owns sharedSpeller
    static bool toldSavingFailed;
};

#endif // CTEXTCHECKEREDIT_H
