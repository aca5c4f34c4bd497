#ifndef SPELLCHECKEDTEXTEDIT_H
#define SPELLCHECKEDTEXTEDIT_H

#include <QList>
#include <QTextEdit>

#include <memory>

class MisspellingHighlighter;
class QAction;
class QMenu;
class Speller;

// The editor's text area: a rich-text edit that underlines misspellings
// as the learner types and offers, on a right click, the clipboard, the
// speller's suggestions for the word under the pointer and "Add to
// dictionary". The speller is shared by the process (one edit exists).
class SpellCheckedTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit SpellCheckedTextEdit(QWidget* parent = nullptr);
    ~SpellCheckedTextEdit() override;

    // The menu a right click at `pos` (viewport coordinates) shows; the
    // caller runs and deletes it.
    QMenu* createSpellMenu(const QPoint& pos);
    // Spells with another dictionary ("en_GB", "en_US"); the learner's own
    // words stay.
    void setDictionary(const QString& dictionary);

    static Speller* sharedSpeller;
    static QString selectedWord;
    static QList<QAction*> suggestionActions;
    static QAction* addToDictionaryAction;

public slots:
    void replaceWord();
    void addToDictionary();
    void addToDictionaryS();
    void clipboardDataChanged();

public:
    // The largest picture file a document may show.
    static constexpr qint64 maxImageBytes = 16 * 1024 * 1024;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Pictures come only from regular local files of a sane size: a page
    // naming /dev/zero, a pipe or a huge file would hold the program; nothing
    // remote is fetched.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void loadSpeller(const QString& dictionary);
    MisspellingHighlighter* highlighter = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;

    static std::unique_ptr<Speller> speller; // owns sharedSpeller
    static bool toldSavingFailed;
};

#endif // SPELLCHECKEDTEXTEDIT_H
