#ifndef TEXTEDIT_H
#define TEXTEDIT_H

#include <QMainWindow>
#include <QSet>
#include <QVector>
#include <QTextCharFormat>

#include <functional>
#include <memory>

class SpellCheckedTextEdit;
class QAction;
class SkinFrame;
class QComboBox;
class QFontComboBox;
class QTextDocument;
class QDockWidget;
class QKeyEvent;
class QMenu;
class QTimer;
class QToolBar;
class QResizeEvent;
class QTextEdit;
class NoticeArea;
namespace checking {
class CheckPane;
class DictationChecker;
}
namespace recovery {
class RecoveryJournal;
struct Journal;
}

// The dictation pad: a window of its own with one rich-text area and
// toolbars for files, editing, character and paragraph formatting and the
// learner's tools. Function keys pressed in it go to the player through
// keyDelegate(int). The document side (start-up document, new, open, save,
// the save beside each media file, print, PDF) is in texteditdocuments.cpp.
// GUI thread only.
class TextEdit : public QMainWindow
{
    Q_OBJECT
    friend class tst_TextEdit;

public:
    // A transcript is written this long after its first unsaved change.
    static constexpr int autoSaveDelayMs = 3000;

    explicit TextEdit(QWidget* parent = nullptr);
    ~TextEdit() override;

    // The document work behind the dialogs: each returns whether the
    // document was written (or loaded).
    bool saveDocumentAs(const QString& chosenName);
    bool exportPdf(const QString& chosenName);
    // `media`: the recording whose transcript the document is, if any.
    bool loadDocument(const QString& path, const QString& media = QString());
    // Before the program ends: a modified transcript is shown and the
    // learner asked to save it. False when they cancel.
    bool confirmClose();
    // At start: the texts an earlier run left unsaved (it crashed, or was
    // killed) are offered one by one: restore, discard or keep for later.
    // Returns how many were restored; the last one is in the editor,
    // modified.
    int offerRecovery();
    QString currentFileName() const { return fileName; }
    // The area the learner types in.
    QTextEdit* textArea() const;
    // The recording whose transcript is shown; empty for any other document.
    QString currentRecording() const { return recording; }
    // A file dropped on the text or named on the command line: a text
    // document replaces the document (after the save question); anything
    // else is refused with a word.
    void openDroppedFile(const QString& path);
    // The menu bar's Player menu, empty: the player fills it as it opens
    // with what it does from here.
    QMenu* playerMenu() const { return playerCommands; }
    // The program's help (in a Help menu) and its end (last in File).
    void addProgramActions(QAction* help, QAction* quit);
    // The text given the keyboard.
    void focusText();
    // Which keys pressed in the text are the player's (its key table from
    // the editor): they go to it through keyDelegate() before the text
    // sees them.
    void setPlayerKeys(std::function<bool(int)> taken) { playerKeys = std::move(taken); }
    // Where the text cursor is, when the document shown is the transcript
    // of `recording`; -1 otherwise.
    int cursorInTranscriptOf(const QString& recording) const;
    // The cursor where the learner left it (`position`; -1: at the end of
    // the text), in view.
    void placeCursor(int position);
    // The review plays `sentence` again: the learner's line for it starts
    // at the end of the transcript, in a paragraph of its own (a new one
    // unless the last is empty), the cursor in it.
    void startLineFor(int sentence);
    // A few words for the learner in the status bar, until the next.
    void tell(const QString& text);
    // A reference text kept with the lesson, checked against again as
    // when it was chosen; false (nothing said) when it cannot be read now.
    bool takeUpReference(const QString& path);
    // The drill's sentences were numbered anew (`newOfOld[i]`: the new
    // number of sentence i, -1: none): the paragraphs typed for them follow.
    void renumberSentences(const QVector<int>& newOfOld);
    // Whether the lesson's words have times (its recording aligned to a
    // transcript): only then is Hear the Word offered.
    void offerHearingWords(bool offered);
    // The sentences of the drill a line of the text was typed for.
    QSet<int> typedSentences() const;
    // The text changed (typed, loaded, another document).
    QTextDocument* textDocument() const;
    // Checks the learner's sentences (texteditchecking.cpp); the player
    // tells it the answers.
    checking::DictationChecker* dictationChecker() const { return checker; }

    // The guide shown at start. It is the program's: nothing writes it.
    static const QString guidePath;
    // The file a recording's transcript lives in: "<media>.html", unless a
    // file of that name was not written by this program (a page made by
    // hand, a picture): then "<media>.lenmoss.html", and `besideAnother`.
    static QString transcriptPathFor(const QString& mediaPath, bool* besideAnother);
    // Where a recording's transcript is kept when its folder cannot be
    // written: in the learner's data folder, one file for each recording.
    static QString keptElsewherePathFor(const QString& mediaPath);
    static QString keptElsewhereFolder();
    static bool isOurTranscript(const QString& path);
    // Whether a file is text the editor can show (HTML or plain text).
    static bool isTextDocument(const QString& path);

    // The name "save as" writes under: .txt, .odt, .htm and .html (any
    // letter case) stay, anything else gets ".html" added.
    static QString withSaveSuffix(const QString& name);

signals:
    void keyDelegate(int key);
    // The text changed (the learner is typing): the drill's next round waits.
    void typing();
    // The learner chose `path` as the recording's reference text: the
    // drill may align it to the recording.
    void referenceChosen(const QString& path);
    // A word of the answer to be heard alone (clicked in the results pane,
    // or the hint): [start, end] of media time.
    void hearRequested(qint64 start, qint64 end);

public slots:
    void checkSpelling();
    void lookupPhonetic();
    void diffText();
    // The dictation check: the paragraph at the cursor against the answer
    // of the sentence being drilled (Ctrl+Return); hints (Ctrl+1 to
    // Ctrl+4); the lesson's results; a reference text for the whole
    // transcript.
    void checkDictation();
    void showLessonResults();
    void importReference();
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();
    bool fileSaveDefault(const QString& path);
    void filePrint();
    void filePrintPdf();
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString& f);
    void textSize(const QString& p);
    void textStyle(int styleIndex);
    void textColor();
    void textAlign(QAction* a);
    void currentCharFormatChanged(const QTextCharFormat& format);
    void cursorPositionChanged();
    void clipboardDataChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupFileActions();
    void setupEditActions();
    void setupTextActions();
    void setupToolActions();
    void setupChecking();
    // The Check menu, the Player menu's place and the key that opens the
    // menus (F10).
    void setupMenus();
    // The formatting glyphs in the palette's text colour (again when it changes).
    void paintGlyphs();
    // The tool bars on as many lines as they need to show every button whole.
    void flowToolBars();
    void giveHint(int kind);
    // A key typed in the text: its paragraph takes the sentence drilled
    // now when it belongs to none yet.
    void paragraphTyped(const QKeyEvent* event);
    void showCheckPane();
    // Moved and shrunk, if need be, to lie whole on its screen.
    void keepOnScreen();
    // Ctrl+Return, Ctrl+1 to Ctrl+4 in the text: true when taken (`press`:
    // the key itself, else only whether it is ours).
    bool checkingKey(QKeyEvent* event, bool press);
    void mergeTextFormat(const QTextCharFormat& format);
    void showFont(const QFont& f);
    void showColor(const QColor& c);
    void showAlignment(Qt::Alignment a);
    void setDocumentFileName(const QString& path, const QString& media = QString());
    bool askSaveChanges();
    // New while a recording's transcript is shown: an empty transcript in
    // its place, the earlier one kept under a free name beside it.
    bool startTranscriptAnew();
    static QString freeEarlierName(const QString& mediaPath);
    QString saveQuestion() const;
    bool isGuide() const;
    // Writes the document to `path` (format by suffix) through a save file:
    // the old file stays whole until the new one is complete.
    bool writeDocument(const QString& path, QString* reason) const;
    bool writeDocument(QTextDocument* document, const QString& path, QString* reason) const;
    // The document to print or export: its text, without the spell checker's marks.
    std::unique_ptr<QTextDocument> printableCopy() const;
    void tellSaveFailed(const QString& path, const QString& reason);
    void tellJournalFailed(const QString& reason);
    // A notice above the text (the keyboard stays there), named `name`.
    void tellAside(const QString& name, const QString& text);
    // The transcripts of the recordings in `folder` are kept in the
    // learner's own folder: said the first time only (`elsewhere`: where
    // this one is kept).
    void tellKeptElsewhere(const QString& folder, const QString& elsewhere, const QString& reason);
    // A recording's transcript is written a few seconds after a change
    // (the journal keeps every keystroke before that).
    void autoSave();
    // One journal offered: true when its text is now in the editor.
    bool offerJournal(const recovery::Journal& found);

    QMenu* fileMenu = nullptr;
    QVector<QPair<QAction*, QString>> glyphs; // the formatting actions and their images
    QMenu* playerCommands = nullptr;
    QAction* actionSave = nullptr;
    QAction* hearWordAction = nullptr; // shown where the lesson's words have times
    QAction* actionTextBold = nullptr;
    QAction* actionTextUnderline = nullptr;
    QAction* actionTextItalic = nullptr;
    QAction* actionTextColor = nullptr;
    QAction* actionAlignLeft = nullptr;
    QAction* actionAlignCenter = nullptr;
    QAction* actionAlignRight = nullptr;
    QAction* actionAlignJustify = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionSpellCheck = nullptr;
    QAction* actionPhoneticLookup = nullptr;
    QAction* actionDiffText = nullptr;
    QAction* actionCheck = nullptr;
    checking::DictationChecker* checker = nullptr;
    checking::CheckPane* checkPane = nullptr;
    QDockWidget* checkDock = nullptr;
    QComboBox* comboStyle = nullptr;
    QFontComboBox* comboFont = nullptr;
    QComboBox* comboSize = nullptr;
    QComboBox* comboDictionary = nullptr;
    QString fileName;
    QString recording; // the media file whose transcript this is
    SpellCheckedTextEdit* textEdit = nullptr;
    recovery::RecoveryJournal* journal = nullptr; // every change, on the disk within a second
    QTimer* autoSaveTimer = nullptr;
    QString autoSaveFailedFor; // the file an automatic save could not write, told once
    NoticeArea* notices = nullptr;
    std::function<bool(int)> playerKeys; // see setPlayerKeys()
    QToolBar* comboBar = nullptr; // the paragraph style and the font: a line of its own
    QTimer* flowTimer = nullptr;  // the bars flowed once a resize or a change of style has settled
    SkinFrame* skin = nullptr; // the frame; owned
};

#endif // TEXTEDIT_H
