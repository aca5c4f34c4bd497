#ifndef PHONETICDIALOG_H
#define PHONETICDIALOG_H

#include "worddatabase.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTextEdit;

// Finds a word that was heard but cannot be spelled: the learner types its
// pronunciation (the special symbols from the keys) or the letters known,
// the words found are listed as the learner types, and choosing one shows
// its pronunciation and meaning.
class PhoneticDialog : public QDialog
{
    Q_OBJECT
    friend class tst_PhoneticDialog;

public:
    explicit PhoneticDialog(QWidget* parent = nullptr);

signals:
    // A result was double-clicked: the word goes into the text being typed.
    void wordChosen(const QString& word);

public slots:
    void displaySlot(const QString& text);
    void lazyLoad(const QString& text);

private slots:
    void on_phoneticMode_toggled(bool checked);
    void on_captionMode_toggled(bool checked);
    void on_inputPhonetic_returnPressed();
    void on_displayResult_itemClicked(QListWidgetItem* item);
    void on_displayResult_itemDoubleClicked(QListWidgetItem* item);
    void on_displayResult_currentRowChanged(int row);
    void triggerDisplay();

private:
    void search(const QString& text, bool unlimited);
    void showDetails(const QString& caption);
    void insertSymbol(QChar symbol);

    WordDatabase database;
    QString pendingText;
    int searchMode = 0;

    QRadioButton* captionMode = nullptr;
    QGroupBox* keyGroup = nullptr;
    QRadioButton* phoneticMode = nullptr;
    QListWidget* displayResult = nullptr;
    QGroupBox* manualGroup = nullptr;
    QLabel* manualLabel = nullptr;
    QTextEdit* displayFull = nullptr;
    QLineEdit* inputPhonetic = nullptr;
};

#endif // PHONETICDIALOG_H
