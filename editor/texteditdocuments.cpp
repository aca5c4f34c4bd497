// The document side of TextEdit: start-up document, new, open, save, the
// save beside each media file, print and PDF export, title and prompt.

#include "textedit.h"

#include "ctextcheckeredit.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextDocumentWriter>

namespace {

// The writer's format for a file name, by its suffix; empty where none.
QByteArray formatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return "html";
    if (suffix == QLatin1String("odt"))
        return "odf";
    if (suffix == QLatin1String("txt"))
        return "plaintext";
    return {};
}

} // namespace

QString TextEdit::withSaveSuffix(const QString& name)
{
    for (const char* suffix : {".txt", ".odt", ".htm", ".html"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return name;
    }
    return name + QStringLiteral(".html");
}

void TextEdit::setDocumentFileName(const QString& path)
{
    fileName = path;
    textEdit->document()->setModified(false);
    const QString shown = fileName.isEmpty() ? QStringLiteral("untitled.html") : QFileInfo(fileName).fileName();
    setWindowTitle(tr("%1[*] - %2").arg(shown, tr("Rich Text")));
    setWindowModified(false);
}

bool TextEdit::loadDocument(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QTextCodec* codec = Qt::codecForHtml(bytes);
    const QString text = codec->toUnicode(bytes);
    if (Qt::mightBeRichText(text))
        textEdit->setHtml(text);
    else
        textEdit->setPlainText(QString::fromLocal8Bit(bytes));
    setDocumentFileName(path);
    return true;
}

bool TextEdit::askSaveChanges()
{
    if (!textEdit->document()->isModified() || fileName.startsWith(QLatin1String(":/")))
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::warning(this, tr("Application"),
                             tr("The document has been modified.\nDo you want to save your changes?"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return fileSave();
    return answer != QMessageBox::Cancel;
}

void TextEdit::fileNew()
{
    if (!askSaveChanges())
        return;
    textEdit->clear();
    setDocumentFileName(QString());
}

void TextEdit::fileOpen()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open File..."), QString(),
                                                        tr("HTML-Files (*.htm *.html);;All Files (*)"));
    if (!chosen.isEmpty())
        loadDocument(chosen);
}

bool TextEdit::writeDocument(const QString& path, QString* reason) const
{
    const QByteArray format = formatFor(path);
    if (format.isEmpty()) {
        *reason = tr("Only .html, .htm, .odt and .txt files can be written.");
        return false;
    }
    // The writer closes the device it is given, which a save file must not
    // be: it writes into memory, and the bytes go to the file in one piece.
    QBuffer buffer;
    QTextDocumentWriter writer(&buffer, format);
    if (!writer.write(textEdit->document())) {
        *reason = tr("The document could not be converted.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size()) {
        *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

void TextEdit::tellSaveFailed(const QString& path, const QString& reason)
{
    QMessageBox::warning(this, tr("Save"),
                         tr("The text could not be saved in\n%1\n\n%2\n\nIt is still here: save it elsewhere with "
                            "\"Save as\".")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason));
}

bool TextEdit::fileSave()
{
    if (fileName.isEmpty())
        return fileSaveAs();
    QString reason;
    if (!writeDocument(fileName, &reason)) {
        tellSaveFailed(fileName, reason); // the document stays modified
        return false;
    }
    textEdit->document()->setModified(false);
    return true;
}

bool TextEdit::fileSaveAs()
{
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save as..."), QString(),
        tr("Rich text (*.rtf);;Text files (*.txt);;ODF files (*.odt);;HTML-Files (*.htm *.html);;All Files (*)"));
    if (chosen.isEmpty())
        return false;
    return saveDocumentAs(chosen);
}

bool TextEdit::saveDocumentAs(const QString& chosenName)
{
    const QString name = withSaveSuffix(chosenName);
    QString reason;
    if (!writeDocument(name, &reason)) {
        tellSaveFailed(name, reason);
        return false;
    }
    setDocumentFileName(name);
    return true;
}

bool TextEdit::fileSaveDefault(const QString& path)
{
    const QString target = path + QStringLiteral(".html");
    if (target == fileName)
        return fileSave();

    // What was typed since the last save goes to its own file first.
    QTextDocument* document = textEdit->document();
    if (document->isModified() && !fileName.isEmpty())
        fileSave();

    // An earlier transcript of this media is the learner's: it is opened,
    // never written over.
    if (QFileInfo::exists(target)) {
        if (document->isModified() && !askSaveChanges())
            return false; // the learner keeps the unsaved text in front of them
        return loadDocument(target);
    }

    QString reason;
    if (!writeDocument(target, &reason)) {
        tellSaveFailed(target, reason);
        return false;
    }
    setDocumentFileName(target);
    return true;
}

void TextEdit::filePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (textEdit->textCursor().hasSelection())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    dialog.setWindowTitle(tr("Print Document"));
    if (dialog.exec() == QDialog::Accepted)
        textEdit->print(&printer);
}

void TextEdit::filePrintPdf()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), QString(),
                                                        QStringLiteral("*.pdf"));
    if (!chosen.isEmpty())
        exportPdf(chosen);
}

bool TextEdit::exportPdf(const QString& chosenName)
{
    QString name = chosenName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(name);
    textEdit->document()->print(&printer);
    return QFileInfo(name).size() > 0;
}

bool TextEdit::confirmClose()
{
    if (textEdit->document()->isModified() && isHidden()) {
        show(); // the learner sees which text the question is about
        raise();
    }
    return askSaveChanges();
}

void TextEdit::closeEvent(QCloseEvent* event)
{
    if (askSaveChanges())
        event->accept();
    else
        event->ignore();
}
