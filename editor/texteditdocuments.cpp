// The document side of TextEdit: start-up document, new, open, save, the
// save beside each media file, print and PDF export, title and prompt.

#include "textedit.h"

#include "spellcheckedtextedit.h"
#include "checkpane.h"
#include "htmlguard.h"
#include "noticearea.h"
#include "journalwriter.h"
#include "recoveryjournal.h"
#include "safefile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocumentFragment>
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

// Plain text in the encoding it was written in: a byte order mark says so;
// otherwise UTF-8 where the bytes are valid UTF-8, else the locale's 8-bit
// encoding (Latin-1 where the locale is UTF-8 itself).
QString decodePlainText(const QByteArray& bytes)
{
    if (std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked); // drops the mark itself
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QTextCodec* local = QTextCodec::codecForLocale();
    if (local && local->mibEnum() != 106) // 106: UTF-8
        return local->toUnicode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

const QString TextEdit::guidePath = QStringLiteral("./skin/default/quorvantel.txt");

bool TextEdit::isGuide() const
{
    return !fileName.isEmpty() && QFileInfo(fileName).absoluteFilePath() == QFileInfo(guidePath).absoluteFilePath();
}

bool TextEdit::isOurTranscript(const QString& path)
{
    // What this program writes as HTML carries the text engine's mark in
    // its head; a page made by hand, or a picture of that name, does not.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(2048).contains("<meta name=\"qrichtext\" content=\"1\"");
}

QString TextEdit::transcriptPathFor(const QString& mediaPath, bool* besideAnother)
{
    const QString usual = mediaPath + QStringLiteral(".html");
    *besideAnother = false;
    if (!QFileInfo::exists(usual) || isOurTranscript(usual))
        return usual;
    *besideAnother = true;
    return mediaPath + QStringLiteral(".lenmoss.html");
}

QString TextEdit::keptElsewhereFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/transcripts");
}

QString TextEdit::keptElsewherePathFor(const QString& mediaPath)
{
    // One file for each recording, whatever folders share its name.
    const QString absolute = QFileInfo(mediaPath).absoluteFilePath();
    const QByteArray id = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return keptElsewhereFolder() + QLatin1Char('/') + QFileInfo(mediaPath).fileName() + QLatin1Char('.') + QString::fromLatin1(id) + QStringLiteral(".html");
}

QString TextEdit::withSaveSuffix(const QString& name)
{
    for (const char* suffix : {".txt", ".odt", ".htm", ".html"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return name;
    }
    return name + QStringLiteral(".html");
}

void TextEdit::setDocumentFileName(const QString& path, const QString& media)
{
    if (media != recording)
        checkPane->clear(); // another recording's results are not this one's
    fileName = path;
    recording = media;
    textEdit->document()->setModified(false);
    autoSaveFailedFor.clear();
    notices->takeBack(QStringLiteral("autoSaveFailed"));
    if (media.isEmpty() || path != keptElsewherePathFor(media))
        notices->takeBack(QStringLiteral("keptElsewhere"));
    if (journal)
        journal->documentReplaced(isGuide() ? QString() : fileName, recording);
    // The recording's name for its transcript (the file it is kept in has
    // a hashed name of no use to the learner), the document's own else;
    // the program's last, for the task bar.
    QString shown = fileName.isEmpty() ? tr("Untitled") : QFileInfo(fileName).fileName();
    if (!recording.isEmpty() && !isGuide())
        shown = tr("Transcript of %1").arg(QFileInfo(recording).fileName());
    setWindowTitle(tr("%1[*] - Lenmoss").arg(shown));
    setWindowModified(false);
}

bool TextEdit::loadDocument(const QString& path, const QString& media)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A charset the page names, or a byte order mark; else the text is read as plain text is.
    QTextCodec* codec = QTextCodec::codecForHtml(bytes, nullptr);
    const QString text = codec ? codec->toUnicode(bytes) : decodePlainText(bytes);
    const bool rich = Qt::mightBeRichText(text);
    if (const QString why = rich ? htmlguard::refusal(text) : QString(); !why.isEmpty()) {
        // It would take the program minutes, or all its memory, to show.
        QMessageBox::warning(this, tr("Lenmoss"),
                             tr("Lenmoss did not open \u201c%1\u201d: %2\nThis is not a page a dictation needs; "
                                "it was left as it is.")
                                 .arg(QFileInfo(path).fileName(), why));
        return false;
    }
    if (rich)
        textEdit->setHtml(text);
    else
        textEdit->setPlainText(text);
    setDocumentFileName(path, media);
    return true;
}

QString TextEdit::saveQuestion() const
{
    QString which;
    if (isGuide())
        which = tr("The guide has been modified.");
    else if (fileName.isEmpty())
        which = tr("The new document has been modified.");
    else if (!recording.isEmpty() && fileName.startsWith(recording))
        which = tr("The transcript \u201c%1\u201d of \u201c%2\u201d has been modified.")
                    .arg(QFileInfo(fileName).fileName(), QFileInfo(recording).fileName());
    else
        which = tr("The document \u201c%1\u201d has been modified.").arg(QFileInfo(fileName).fileName());
    return which + QLatin1Char('\n') + tr("Do you want to save your changes?");
}

bool TextEdit::askSaveChanges()
{
    if (!textEdit->document()->isModified() || fileName.startsWith(QLatin1String(":/")))
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::warning(this, tr("Lenmoss"), saveQuestion(),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return fileSave();
    if (answer == QMessageBox::Discard) {
        // Given up: nobody asks about these changes again (quitting closes
        // the windows once more).
        textEdit->document()->setModified(false);
        return true;
    }
    return false;
}

void TextEdit::fileNew()
{
    if (!askSaveChanges())
        return;
    if (!recording.isEmpty()) {
        startTranscriptAnew();
        return;
    }
    textEdit->clear();
    setDocumentFileName(QString());
}

QString TextEdit::freeEarlierName(const QString& mediaPath)
{
    QString name = mediaPath + QStringLiteral(".earlier.html");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = mediaPath + QStringLiteral(".earlier-%1.html").arg(n);
    return name;
}

bool TextEdit::startTranscriptAnew()
{
    // The recording keeps a transcript under its usual name, so the next
    // session opens the new one; what was written before is kept aside
    // (unless there is nothing in it), never overwritten.
    const QString media = recording;
    const QString transcript = fileName;
    QString earlier;
    bool holdsText = true;
    QFile file(transcript);
    if (file.open(QIODevice::ReadOnly)) {
        const QString html = QString::fromUtf8(file.read(16 << 20));
        if (htmlguard::refusal(html).isEmpty()) {
            QTextDocument saved;
            saved.setHtml(html);
            holdsText = !saved.toPlainText().trimmed().isEmpty();
        }
        file.close();
    } else {
        holdsText = file.exists();
    }
    if (holdsText) {
        earlier = freeEarlierName(media);
        if (!file.rename(earlier)) {
            QMessageBox::warning(this, tr("Lenmoss"),
                                 tr("A new transcript was not started: \u201c%1\u201d could not be renamed to keep "
                                    "it.\n%2")
                                     .arg(QFileInfo(transcript).fileName(), file.errorString()));
            return false;
        }
    }
    QTextDocument empty;
    QString reason;
    if (!writeDocument(&empty, transcript, &reason)) {
        if (!earlier.isEmpty())
            QFile::rename(earlier, transcript);
        tellSaveFailed(transcript, reason);
        return false;
    }
    textEdit->clear();
    setDocumentFileName(transcript, media);
    if (!earlier.isEmpty())
        statusBar()->showMessage(tr("A new transcript of \u201c%1\u201d is started; the earlier one is kept as "
                                    "\u201c%2\u201d.")
                                     .arg(QFileInfo(media).fileName(), QFileInfo(earlier).fileName()));
    return true;
}

bool TextEdit::isTextDocument(const QString& path)
{
    // What loadDocument() can show: HTML or plain text. Pictures, sound,
    // video and office files hold zero bytes (UTF-16 text has a mark).
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4096);
    if (QStringConverter::encodingForData(head))
        return true;
    return !head.contains('\0');
}

bool TextEdit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == textEdit && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
        && checkingKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress))
        return true;
    if (watched == textEdit && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && playerKeys) {
        // The player's keys from here, before the text takes them (it types
        // a comma for Ctrl+,): the keys the learner chose work as its own.
        const auto* key = static_cast<QKeyEvent*>(event);
        const int combined = key->key() | int(key->modifiers());
        if (playerKeys(combined)) {
            event->accept();
            if (type == QEvent::KeyPress)
                emit keyDelegate(combined);
            return true;
        }
    }
    if (watched == textEdit && type == QEvent::KeyPress) {
        // Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab leave the text for
        // the editor's other controls, as in other editors.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        paragraphTyped(key);
    }
    if (watched != textEdit->viewport()
        || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QMainWindow::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QMainWindow::eventFilter(watched, event); // text dragged within or from elsewhere
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        openDroppedFile(urls.first().toLocalFile());
    return true;
}

void TextEdit::openDroppedFile(const QString& path)
{
    if (!isTextDocument(path)) {
        QMessageBox::warning(this, tr("Lenmoss"),
                             tr("\u201c%1\u201d is not a text document. The editor opens HTML and plain text "
                                "files; recordings open in the player.")
                                 .arg(QFileInfo(path).fileName()));
        return;
    }
    if (askSaveChanges())
        loadDocument(path);
}

void TextEdit::fileOpen()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open File..."), QString(),
                                                        tr("HTML-Files (*.htm *.html);;All Files (*)"));
    if (!chosen.isEmpty() && askSaveChanges())
        loadDocument(chosen);
}

bool TextEdit::writeDocument(const QString& path, QString* reason) const
{
    return writeDocument(textEdit->document(), path, reason);
}

bool TextEdit::writeDocument(QTextDocument* document, const QString& path, QString* reason) const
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
    if (!writer.write(document)) {
        *reason = tr("The document could not be converted.");
        return false;
    }
    // A link the learner made to keep the transcript elsewhere is kept:
    // the file it points to is written.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    if (info.absolutePath() == keptElsewhereFolder())
        QDir().mkpath(keptElsewhereFolder()); // made with the first transcript kept there
    return storage::writeWhole(target, buffer.data(), reason, true);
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
    // The guide is the program's, never written: the learner's text typed
    // into it goes to a file of their own.
    if (fileName.isEmpty() || isGuide())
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
        tr("HTML files (*.html *.htm);;ODF files (*.odt);;Text files (*.txt)"));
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
    // The recording `path` was opened: the editor shows its transcript.
    bool besideAnother = false;
    const QString target = transcriptPathFor(path, &besideAnother);
    const QString elsewhere = keptElsewherePathFor(path);
    QTextDocument* document = textEdit->document();
    if (target == fileName || (elsewhere == fileName && !QFileInfo::exists(target))) {
        recording = path;
        return !document->isModified() || fileSave();
    }

    // What was typed since the last save goes to its own file first; a text
    // without a file of its own (a new one, the guide typed into) is asked
    // about. Cancelled or failed: the learner keeps it in front of them.
    if (document->isModified()) {
        const bool saved = fileName.isEmpty() || isGuide() ? askSaveChanges() : fileSave();
        if (!saved)
            return false;
    }

    if (besideAnother && !QFileInfo::exists(target)) {
        QMessageBox::information(this, tr("Lenmoss"),
                                 tr("\u201c%1\u201d beside the recording was not written by Lenmoss, so it is "
                                    "left as it is.\nYour transcript of this recording is kept in \u201c%2\u201d.")
                                     .arg(QFileInfo(path + QStringLiteral(".html")).fileName(),
                                          QFileInfo(target).fileName()));
    }
    if (QFileInfo::exists(target))
        return loadDocument(target, path);
    // Kept in the learner's own folder, the recording's could not be written.
    if (QFileInfo::exists(elsewhere))
        return loadDocument(elsewhere, path);
    // A new, empty transcript: written beside the recording as soon as
    // there is something in it; where its folder cannot be written (a
    // disc, a share, another user's) it goes to the learner's own folder
    // from the start, and they are told so before they type.
    textEdit->clear();
    const QString folder = QFileInfo(target).absolutePath();
    const QFileInfo folderInfo(folder);
    if (folderInfo.isDir() && folderInfo.isWritable()) {
        setDocumentFileName(target, path);
        return true;
    }
    setDocumentFileName(elsewhere, path);
    tellKeptElsewhere(folder, elsewhere,
                      folderInfo.isDir() ? tr("The folder cannot be written.") : tr("The folder does not exist."));
    return true;
}

void TextEdit::filePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (textEdit->textCursor().hasSelection())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    dialog.setWindowTitle(tr("Print Document"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        QTextDocument selection;
        selection.setDefaultFont(textEdit->document()->defaultFont());
        QTextCursor(&selection).insertFragment(textEdit->textCursor().selection());
        selection.print(&printer);
        return;
    }
    printableCopy()->print(&printer);
}

std::unique_ptr<QTextDocument> TextEdit::printableCopy() const
{
    // The checker's underlines live in the shown document's layout; a copy
    // holds the text alone, which is what a print or a PDF shows.
    return std::unique_ptr<QTextDocument>(textEdit->document()->clone());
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
    printableCopy()->print(&printer);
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

void TextEdit::autoSave()
{
    // Only a recording's transcript: a document the learner opened from
    // elsewhere is written when they say so.
    QTextDocument* document = textEdit->document();
    if (!document->isModified() || recording.isEmpty() || fileName.isEmpty() || isGuide())
        return;
    QString reason;
    if (writeDocument(fileName, &reason)) {
        document->setModified(false);
        autoSaveFailedFor.clear();
        notices->takeBack(QStringLiteral("autoSaveFailed"));
        return;
    }
    // Never written beside the recording (its folder is read-only, a disc,
    // another user's): kept in the learner's own folder instead, and said.
    bool besideAnother = false;
    if (!QFileInfo::exists(fileName) && fileName == transcriptPathFor(recording, &besideAnother)) {
        const QString elsewhere = keptElsewherePathFor(recording);
        QString elsewhereReason;
        if (QDir().mkpath(QFileInfo(elsewhere).absolutePath()) && writeDocument(elsewhere, &elsewhereReason)) {
            const QString folder = QFileInfo(fileName).absolutePath();
            setDocumentFileName(elsewhere, recording);
            autoSaveFailedFor.clear();
            tellKeptElsewhere(folder, elsewhere, reason);
            return;
        }
    }
    if (autoSaveFailedFor == fileName)
        return; // told already; the journal keeps the text meanwhile
    autoSaveFailedFor = fileName;
    tellAside(QStringLiteral("autoSaveFailed"),
              tr("Lenmoss cannot save your transcript in\n%1\n\n%2\n\nNothing is lost: it is kept in a recovery "
                 "file. Save it elsewhere with File > Save As (Ctrl+Shift+S).")
                  .arg(QDir::toNativeSeparators(fileName), reason));
}

void TextEdit::tellJournalFailed(const QString& reason)
{
    tellAside(QStringLiteral("journalFailed"),
              tr("Lenmoss cannot keep a recovery copy of your text in\n%1\n\n%2\n\nYou can go on typing; save your "
                 "text to keep it.")
                  .arg(QDir::toNativeSeparators(journal->folder()), reason));
}

void TextEdit::tellAside(const QString& name, const QString& text)
{
    // Told without taking the keyboard from the text, in the window.
    notices->tell(name, text);
}

void TextEdit::tellKeptElsewhere(const QString& folder, const QString& elsewhere, const QString& reason)
{
    // Once for each folder, over restarts: a course on a disc is not
    // announced at every lesson. The status bar says it each time.
    statusBar()->showMessage(tr("Your transcript is kept in your own folder: %1")
                                 .arg(QDir::toNativeSeparators(elsewhere)));
    QSettings settings;
    const QString key = QStringLiteral("editor/foldersKeptElsewhere");
    QStringList told = settings.value(key).toStringList();
    if (told.contains(folder))
        return;
    told.append(folder);
    constexpr int remembered = 200;
    if (told.size() > remembered)
        told.erase(told.begin(), told.end() - remembered);
    settings.setValue(key, told);
    tellAside(QStringLiteral("keptElsewhere"),
              tr("Your transcripts of the recordings in %1 cannot be saved beside them: %2\nThey are kept "
                 "in your own folder instead, %3, where Lenmoss finds them when you open the recordings again; "
                 "File > Save As puts one where you like.")
                  .arg(QDir::toNativeSeparators(folder), reason,
                       QDir::toNativeSeparators(QFileInfo(elsewhere).absolutePath())));
}

int TextEdit::offerRecovery()
{
    QStringList setAside;
    const QList<recovery::Journal> journals = recovery::RecoveryJournal::pending(journal->folder(), &setAside);
    if (!setAside.isEmpty()) {
        QMessageBox::warning(this, tr("Lenmoss"),
                             tr("A recovery file could not be read. It was kept, renamed, and nothing was "
                                "deleted:\n\n%1")
                                 .arg(setAside.join(QLatin1Char('\n'))));
    }
    int restored = 0;
    for (const recovery::Journal& found : journals)
        restored += offerJournal(found) ? 1 : 0;
    return restored;
}

bool TextEdit::offerJournal(const recovery::Journal& found)
{
    const QString transcriptName =
        found.transcript.isEmpty() ? tr("a new document") : QFileInfo(found.transcript).fileName();
    const QString mediaName = found.media.isEmpty() ? tr("none") : QFileInfo(found.media).fileName();
    // What is not in the transcript's file: the text the learner would lose.
    QStringList lines = found.unsavedLines(3).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = QFontMetrics(font()).elidedText(line, Qt::ElideRight, 480);
    QMessageBox box(QMessageBox::Question, tr("Recover unsaved text"),
                    tr("Lenmoss ended before this text was saved.\n\nTranscript: %1\nRecording: %2\nLast "
                       "change: %3\n\n%4")
                        .arg(transcriptName, mediaName,
                             QLocale().toString(found.written.toLocalTime(), QLocale::ShortFormat),
                             lines.join(QLatin1Char('\n'))),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("recoveryOffer"));
    QPushButton* restore = box.addButton(tr("Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.setEscapeButton(later);
    box.exec();

    if (box.clickedButton() == discard) {
        const auto sure = QMessageBox::warning(
            this, tr("Recover unsaved text"),
            tr("Delete this unsaved text for good? It cannot be brought back."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (sure == QMessageBox::Yes)
            recovery::RecoveryJournal::removeJournal(journal->folder(), found.id);
        return false;
    }
    if (box.clickedButton() != restore)
        return false; // kept for later

    recovery::Journal restored = found;
    if (!found.transcript.isEmpty() && !found.baseUnchanged()) {
        // Its file holds newer text (or is gone): never put this text where
        // a save would write over it without the learner knowing.
        const auto answer = QMessageBox::question(
            this, tr("Recover unsaved text"),
            tr("\u201c%1\u201d was changed after this text was typed. Restore the text as a new document (it "
               "leaves the file as it is)?")
                .arg(transcriptName),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return false;
        restored.transcript.clear();
        restored.media.clear();
    }
    if (const QString why = htmlguard::refusal(found.html); !why.isEmpty()) {
        QMessageBox::warning(this, tr("Lenmoss"), tr("The unsaved text cannot be shown: %1").arg(why));
        return false;
    }
    if (!askSaveChanges())
        return false;
    textEdit->setHtml(found.html);
    setDocumentFileName(restored.transcript, restored.media);
    journal->adopt(restored);
    textEdit->document()->setModified(true);
    textEdit->moveCursor(QTextCursor::End);
    return true;
}
