#ifndef SPELLCHECKDIALOG_H
#define SPELLCHECKDIALOG_H

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Speller;

// The answer for one word of a document-wide spell check.
enum SpellCheckAction {
    CancelCheck = 0,
    IgnoreOnce = 1,
    IgnoreAll = 2,
    ReplaceOnce = 3,
    ReplaceAll = 4,
    AddToDict = 5,
};

// Puts one rejected word before the learner, with the run speller's
// suggestions, and returns what to do with it.
class SpellCheckDialog : public QDialog
{
    Q_OBJECT
public:
    SpellCheckDialog(Speller* speller, QWidget* parent = nullptr);

    QString replacement() const;

public slots:
    SpellCheckAction checkWord(const QString& word);

signals:
    void newDictSig();

protected slots:
    void ignoreOnce();
    void ignoreAll();
    void replaceOnce();
    void replaceAll();
    void addToDict();

private:
    QLabel* lblUnknownWord = nullptr;
    QLineEdit* ledtReplaceWith = nullptr;
    QListWidget* listWidget = nullptr;
    QPushButton* btnAddToDict = nullptr;
    QPushButton* btnReplaceOnce = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnIgnoreOnce = nullptr;
    QPushButton* btnIgnoreAll = nullptr;
    QPushButton* btnCancel = nullptr;
    Speller* speller;
    QString unknownWord;
    SpellCheckAction result = CancelCheck;
};

#endif // SPELLCHECKDIALOG_H
