#ifndef PREFERENCESDIALOG_H
#define PREFERENCESDIALOG_H

#include "command.h"
#include "reviewbook.h"
#include "sentencedrill.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTableWidget;

// The learner's preferences: how far the arrows jump, the speed, the
// drill's repeats and pause to write, the volume, and a key for every
// binding of the key table. It edits a copy (Choices); the window applies
// what was chosen when the dialog is accepted. A key is changed by
// pressing it in its row: a key another binding has, or one the editor's
// text needs for a binding that works from the editor, is refused with a
// word in the dialog. GUI thread only.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
    friend class tst_Preferences;

public:
    struct Choices {
        int jumpSeconds = 30;
        double speed = 1.0;
        drill::SentenceDrill::Settings drill;
        double volume = 0.5;
        review::Choice review; // which checks send their sentence to the review
        QVector<int> keys; // binding for binding of keytable::defaults(); 0: none
    };

    // `nameOf`: a command as the menus name it.
    PreferencesDialog(const Choices& current, std::function<QString(practice::Command)> nameOf,
                      QWidget* parent = nullptr);

    Choices chosen() const;

    // The row of binding `index` waits for its new key (as its Change…
    // button does); the next key pressed is offered to it.
    void changeKey(int index);
    // The key `key` offered to binding `index`: taken, or refused with the
    // reason shown. True when taken.
    bool offerKey(int index, int key);
    void restoreDefaultKeys();
    // The word shown about the last key offered (why it was refused).
    QString keyMessage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* practicePage();
    QWidget* keysPage();
    void showKeys();

    Choices choices;
    std::function<QString(practice::Command)> commandName;
    QSpinBox* jump = nullptr;
    QDoubleSpinBox* speed = nullptr;
    QComboBox* repeats = nullptr;
    QComboBox* pause = nullptr;
    QDoubleSpinBox* pauseSeconds = nullptr;
    QDoubleSpinBox* pauseFactor = nullptr;
    QComboBox* advance = nullptr;
    QSlider* volume = nullptr;
    QSpinBox* reviewBelow = nullptr;
    QCheckBox* reviewHints = nullptr;
    QTableWidget* keyTable = nullptr;
    QLabel* keyWord = nullptr;
    int waiting = -1; // the binding whose new key is awaited
};

#endif // PREFERENCESDIALOG_H
