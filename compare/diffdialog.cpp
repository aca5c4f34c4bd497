/*
 * Lets a learner compare a reference text A with their own text B. The editors' contents are
 * mirrored into textA and textB by slots that connectSlotsByName wires up from the objects' names.
 * Compare diffs B against A and replaces both editors and the suggestions pane with coloured HTML.
 * File imports and the optional transcript button only fill an editor; the comparison waits for
 * Compare.
 */
#include "diffdialog.h"

#include "diffengine.h"
#include "diffrender.h"
#include "nofocusrectanglestyle.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextStream>

namespace {

// Where each import button last looked, for the whole process.
QDir& importFolder(bool forA)
{
    // Function-local statics give one folder per side, shared by every dialog in the process and
    // starting at the home folder.
    static QDir folderA = QDir::home();
    static QDir folderB = QDir::home();
    return forA ? folderA : folderB;
}

QFont twelvePoints(const QWidget* widget)
{
    QFont font = widget->font();
    font.setPointSize(12);
    return font;
}

} // namespace

DiffDialog::DiffDialog(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DiffDialog"));
    resize(780, 352);
    setWindowTitle(tr("Compare Texts"));
    // The texts on their light page in every palette, the marks dark enough to read on it.
    setStyleSheet(toolDialogButtonStyleSheet()
                  + QStringLiteral("\nQTextBrowser { background-color: #f0eff3; color: black; }"));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    // Buttons keep their size hint; the height-for-width flag of their current policy is carried
    // over.
    const auto fixed = [](QPushButton* button) {
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setHeightForWidth(button->sizePolicy().hasHeightForWidth());
        button->setSizePolicy(policy);
    };
    sourceTip = new QLabel(tr("Text A:\nType it, paste it [Ctrl+V] or [Import A] a plain text file"), this);
    sourceTip->setObjectName(QStringLiteral("sourceTip"));
    grid->addWidget(sourceTip, 0, 0, 1, 1);
    importSource = new QPushButton(tr("Import A"), this);
    importSource->setObjectName(QStringLiteral("importSource"));
    fixed(importSource);
    grid->addWidget(importSource, 0, 1, 1, 1);
    targetTip = new QLabel(tr("Text B:\nType it, paste it [Ctrl+V] or [Import B] a plain text file"), this);
    targetTip->setObjectName(QStringLiteral("targetTip"));
    grid->addWidget(targetTip, 0, 3, 1, 1);
    outputTarget = new QPushButton(tr("Import B"), this);
    outputTarget->setObjectName(QStringLiteral("outputTarget"));
    fixed(outputTarget);
    grid->addWidget(outputTarget, 0, 4, 1, 1);
    sourceFile = new QTextEdit(this);
    sourceFile->setObjectName(QStringLiteral("sourceFile"));
    sourceFile->setFont(twelvePoints(sourceFile));
    sourceFile->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(sourceFile, 1, 0, 1, 2);
    targetFile = new QTextEdit(this);
    targetFile->setObjectName(QStringLiteral("targetFile"));
    targetFile->setFont(twelvePoints(targetFile));
    targetFile->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(targetFile, 1, 3, 1, 2);
    diffResult = new QPushButton(tr("Compare"), this);
    diffResult->setObjectName(QStringLiteral("diffResult"));
    fixed(diffResult);
    grid->addWidget(diffResult, 1, 2, 1, 1);
    modifyTip = new QLabel(tr("Suggested changes:"), this);
    modifyTip->setObjectName(QStringLiteral("modifyTip"));
    grid->addWidget(modifyTip, 2, 0, 1, 1);
    // The editor's transcript as text B, without copying and pasting.
    fromEditor = new QPushButton(tr("From the Editor"), this);
    fromEditor->setObjectName(QStringLiteral("fromEditor"));
    fromEditor->setToolTip(tr("Your transcript in the editor as text B"));
    fixed(fromEditor);
    // Stays hidden until setTranscriptSource is given a callable.
    fromEditor->hide();
    grid->addWidget(fromEditor, 2, 4, 1, 1);
    // The callable is checked on every click, because setTranscriptSource may have replaced it
    // with an empty one.
    connect(fromEditor, &QPushButton::clicked, this, [this] {
        if (transcript)
            targetFile->setPlainText(transcript());
    });
    modifyFile = new QTextBrowser(this);
    modifyFile->setObjectName(QStringLiteral("modifyFile"));
    modifyFile->setFont(twelvePoints(modifyFile));
    modifyFile->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(modifyFile, 9, 0, 8, 5);

    // Binds each on_<objectName>_<signal> slot through the object names set above. Renaming one of
    // those objects leaves its slot unconnected without any error.
    QMetaObject::connectSlotsByName(this);

    // Each button gets its own style object, parented to the dialog so that it is deleted along
    // with it.
    for (QPushButton* button : {importSource, outputTarget, diffResult, fromEditor}) {
        auto* style = new NoFocusRectangleStyle;
        style->setParent(this);
        button->setStyle(style);
    }
}

void DiffDialog::setTranscriptSource(const std::function<QString()>& source)
{
    transcript = source;
    // The button is shown exactly when the function holds a target; an empty function hides it
    // again.
    fromEditor->setVisible(static_cast<bool>(source));
}

bool DiffDialog::importText(const QString& path, bool intoA)
{
    // A cancelled file dialog yields an empty path, so this returns false and the editor keeps its
    // text.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Read only: a reference text may well be a read-only file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // UTF-8 unless a byte order mark says otherwise (Qt's text stream).
    QTextStream stream(&file);
    const QString text = stream.readAll();
    QTextEdit* edit = intoA ? sourceFile : targetFile;
    edit->setText(text);
    (intoA ? textA : textB) = edit->toPlainText();
    return true;
}

void DiffDialog::on_importSource_clicked()
{
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Open File"), importFolder(true).absolutePath(), tr("*.txt"));
    // The next import on this side starts from what was chosen now.
    importFolder(true) = QDir(chosen);
    importText(chosen, true);
}

void DiffDialog::on_outputTarget_clicked()
{
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Open File"), importFolder(false).absolutePath(), tr("*.txt"));
    importFolder(false) = QDir(chosen);
    importText(chosen, false);
}

void DiffDialog::on_sourceFile_textChanged()
{
    // Also runs when Compare clears the editor and fills it with HTML, so textA then holds the
    // plain text of the marked-up view.
    textA = sourceFile->toPlainText();
}

void DiffDialog::on_targetFile_textChanged()
{
    textB = targetFile->toPlainText();
}

void DiffDialog::on_diffResult_clicked()
{
    textA += QLatin1Char(' ');
    textB += QLatin1Char(' ');
    DiffEngine engine;
    // B is passed as the first text. Insert entries are therefore what only A has, and Delete
    // entries what only B has.
    DiffList list = engine.diff_main(textB, textA, true);
    // Before rendering, coincidental short equalities are folded into edits and edits are moved to
    // word boundaries.
    engine.diff_readable(list);
    // A's side is drawn with the Insert entries in blue, B's side with the Delete entries in red.
    const QString htmlA = diffrender::renderSide(list, DiffOp::Insert, QStringLiteral("<font color=\"#0000cc\">"));
    const QString htmlB = diffrender::renderSide(list, DiffOp::Delete, QStringLiteral("<font color=\"#b00000\">"));
    const QString suggestions = diffrender::renderSuggestions(list);
    sourceFile->clear();
    sourceFile->setHtml(htmlA);
    targetFile->clear();
    targetFile->setHtml(htmlB);
    modifyFile->clear();
    modifyFile->setHtml(suggestions);
}
