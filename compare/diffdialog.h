#ifndef DIFFDIALOG_H
#define DIFFDIALOG_H

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTextEdit;

// Compares a reference text A with the learner's text B, typed, pasted or
// imported from plain-text files: A shows what only A has in blue, B what
// only B has in red, and below them the suggestions that turn B into A.
class DiffDialog : public QDialog
{
    Q_OBJECT
    friend class tst_DiffDialog;

public:
    explicit DiffDialog(QWidget* parent = nullptr);

    // The import behind the file dialog: reads `path` into text A or B.
    bool importText(const QString& path, bool intoA);
    // Where the learner's transcript comes from: a button then puts it in
    // as text B.
    void setTranscriptSource(const std::function<QString()>& source);

private slots:
    void on_importSource_clicked();
    void on_diffResult_clicked();
    void on_outputTarget_clicked();
    void on_sourceFile_textChanged();
    void on_targetFile_textChanged();

private:
    QLabel* sourceTip = nullptr;
    QPushButton* importSource = nullptr;
    QLabel* targetTip = nullptr;
    QPushButton* outputTarget = nullptr;
    QTextEdit* sourceFile = nullptr;
    QTextEdit* targetFile = nullptr;
    QPushButton* diffResult = nullptr;
    QPushButton* fromEditor = nullptr;
    std::function<QString()> transcript;
    QLabel* modifyTip = nullptr;
    QTextBrowser* modifyFile = nullptr;
    QString textA;
    QString textB;
};

#endif // DIFFDIALOG_H
