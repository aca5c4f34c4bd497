/*
 * Drives the TextEdit window end to end through Qt Test: formatting actions, the size box, list
 * styles, saving and loading with their suffix and encoding rules, transcripts kept beside
 * recordings, autosave, recovery journals, notices, dropped files, tool bar layout, PDF export and
 * a scripted spell check. initTestCase builds a private program folder inside a temporary
 * directory and makes it the current directory, so relative paths such as the guide's resolve to
 * the copies there. init gives every test a freshly shown editor and an empty journal folder, and
 * cleanup clears the modified flag, destroys the editor and fails the test if any queued
 * message-box answer went unused. A test queues its answers on modalAnswers before the call that
 * raises the boxes, then checks the box texts, which are gathered in seenMessage or seenMessages.
 */
#include "spellcheckedtextedit.h"
#include "dictionarychoice.h"
#include "speller.h"
#include "phoneticdialog.h"
#include "smallfilesystem.h"
#include "modaldriver.h"
#include "testmain.h"
#include "paragraphsentence.h"
#include "textedit.h"
#include "journalfile.h"
#include "recoveryjournal.h"
#include "noticearea.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QProxyStyle>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QStandardPaths>
#include <QStatusBar>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Test class whose private slots Qt Test runs as test functions; the private helpers write fixture
// files and journals and queue answers to the modal boxes the editor raises.
class tst_TextEdit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once, then init before and cleanup after every other slot; a slot
    // with a _data companion runs once per row that companion adds.
    void initTestCase();
    void init();
    void cleanup();
    void startsWithTheGuide();
    void keyDelegation_data();
    void keyDelegation();
    void boldOnTheWordUnderTheCursor();
    void sizes_data();
    void sizes();
    void listStyles();
    void alignmentIsReflected();
    void saveAsSuffixes_data();
    void saveAsSuffixes();
    void loadsRichOrPlainText_data();
    void loadsRichOrPlainText();
    void eachRecordingHasItsOwnTranscript();
    void theGuideIsNeverWritten();
    void transcriptSavesItself();
    void newStartsTheTranscriptAnew();
    void aPageNotOursIsLeftAlone_data();
    void aPageNotOursIsLeftAlone();
    void transcriptKeptElsewhere_data();
    void transcriptKeptElsewhere();
    void promptAnswers_data();
    void promptAnswers();
    void pdfExport();
    void lookedUpWordGoesIntoTheText();
    void hostileDocuments_data();
    void hostileDocuments();
    void picturesOnlyFromOrdinaryFiles_data();
    void picturesOnlyFromOrdinaryFiles();
    void fullDiskIsNamed();
    void droppedFiles_data();
    void droppedFiles();
    void openAsksAboutUnsavedText();
    void recoveryOffer_data();
    void recoveryOffer();
    void recoveryOffersOneByOne();
    void typedTextReachesTheJournal();
    void journalFailureIsToldOnce();
    void everyButtonIsWhole_data();
    void everyButtonIsWhole();
    void paragraphsKeepTheirSentences();
    void spellCheckWalk_data();
    void spellCheckWalk();

private:
    // Returns the absolute path of `name` inside the temporary directory, writing `content` there
    // first when it is given.
    QString file(const QString& name, const QByteArray& content = {});
    // Presses `button` on the next message box that comes up.
    void answerNextMessageBox(QMessageBox::StandardButton button);
    // Answers the message boxes that come up one after another, pressing
    // the button of each answer's text; what they said goes to `seenMessages`.
    void answerMessageBoxes(const QStringList& answers);
    // A journal left by an earlier run, in the editor's journal folder.
    recovery::Journal leaveJournal(const QString& id, const QString& transcript, const QString& text,
                                   int secondsAgo = 60);
    // Reads a file as UTF-8; a file that cannot be opened reads as an empty string, so a
    // contains() check on a missing file is simply false.
    static QString contentOf(const QString& path);
    // Plain text of the edit widget with all formatting dropped, used by most comparisons below.
    QString text() const { return editor->textEdit->toPlainText(); }

    // One temporary directory for the whole run; it becomes the current directory, and every
    // test's files are written inside it.
    QTemporaryDir dir;
    // Replaced by init before each test and reset by cleanup; a few tests replace it mid-test to
    // stand for a restart or a new style.
    std::unique_ptr<TextEdit> editor;
    // Filled with the text of the box answered through answerNextMessageBox; init clears it so
    // each test sees only its own box.
    QString seenMessage;
    // Texts of the boxes answered through answerMessageBoxes, in the order they came up; init
    // clears it.
    QStringList seenMessages;
    // cleanup asks it to finish, and anything it reports as unanswered fails the test.
    ModalAnswers modalAnswers; // the message boxes the test answers
};

// Gives the run its own program folder: the dictionaries, the guide and the tool bar pictures are
// copied from LENMOSS_PROGRAM_DIR, then the folder becomes current.
void tst_TextEdit::initTestCase()
{
    // A program folder of our own: the learner's files of the build's
    // folder are never touched.
    QVERIFY(dir.isValid());
    // The folders are made first because QFile::copy does not create missing target folders and
    // would fail.
    QDir home(dir.path());
    QVERIFY(home.mkpath(QStringLiteral("spell/dict")) && home.mkpath(QStringLiteral("spell/users"))
            && home.mkpath(QStringLiteral("skin/default")));
    // Each copy must succeed; in a fresh temporary directory there is no existing target for
    // QFile::copy to refuse to overwrite.
    for (const char* file : {"spell/dict/en_US.aff", "spell/dict/en_US.dic", "spell/dict/en_GB.aff",
                             "spell/dict/en_GB.dic", "skin/default/quorvantel.txt"})
        QVERIFY(QFile::copy(QStringLiteral(LENMOSS_PROGRAM_DIR "/") + QLatin1String(file), dir.filePath(QLatin1String(file))));
    // The bars' pictures, as the program has them.
    const QDir icons(QStringLiteral(LENMOSS_PROGRAM_DIR "/skin/default/images/win"));
    // The images folder is made separately because mkpath above stopped at skin/default.
    QVERIFY(home.mkpath(QStringLiteral("skin/default/images/win")));
    // QDir::Files lists only files, so subfolders of the source images folder are not copied.
    for (const QString& icon : icons.entryList(QDir::Files))
        QVERIFY(QFile::copy(icons.filePath(icon), dir.filePath(QStringLiteral("skin/default/images/win/") + icon)));
    // From here on relative paths resolve in the temporary folder; startsWithTheGuide relies on
    // this for "./skin/default/quorvantel.txt".
    QVERIFY(QDir::setCurrent(dir.path()));
    QStandardPaths::setTestModeEnabled(true); // the learner's settings are not this test's
    // Removing a file that does not exist only returns false, which is ignored here.
    QFile::remove(dictionarychoice::userWordList()); // no words learnt in an earlier run
}

// A new window per test, so no text, file name or timer carries over from the test before.
void tst_TextEdit::init()
{
    editor = std::make_unique<TextEdit>();
    editor->show();
    // Key clicks and geometry checks need a window that is really on screen, so every test waits
    // for exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    seenMessage.clear();
    seenMessages.clear();
    // No journal of another test is offered here, no folder told about.
    QSettings().remove(QStringLiteral("editor/foldersKeptElsewhere"));
    // Journals left by an earlier test would be offered or counted in this one; removeRecursively
    // clears the folder and its contents.
    QDir(editor->journal->folder()).removeRecursively();
    // A plain file sitting where the folder belongs is not removed by removeRecursively, so it is
    // removed here as well.
    QFile::remove(editor->journal->folder());
}

void tst_TextEdit::cleanup()
{
    editor->textEdit->document()->setModified(false); // no prompt on the way out
    // The editor is destroyed before finish() is asked, so every box the test's calls could raise
    // has already come up or never will.
    editor.reset();
    // Every message box the test meant to answer came up and was answered.
    const QString unanswered = modalAnswers.finish();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
}

// Writes the file only when content is given; the path is returned even if the open fails, so a
// later check fails instead.
QString tst_TextEdit::file(const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    // A default QByteArray is null while QByteArray("") is not: passing nothing leaves the disk
    // untouched, while an empty array creates an empty file.
    if (!content.isNull()) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    return path;
}

void tst_TextEdit::answerNextMessageBox(QMessageBox::StandardButton button)
{
    // A single step whose answered box's text goes to seenMessage; it must be queued before the
    // call that raises the box.
    modalAnswers.add({ModalDriver::answer(button, &seenMessage)});
}

void tst_TextEdit::answerMessageBoxes(const QStringList& answers)
{
    // Each answer becomes one step, matched to the boxes in order by its button text; all steps
    // report into seenMessages.
    QList<ModalDriver::Step> steps;
    for (const QString& answer : answers)
        steps << ModalDriver::answer(answer);
    modalAnswers.add(steps, &seenMessages);
}

// Writes a journal as an earlier run would have left one and returns the record, so a test can
// compare against fields such as media.
recovery::Journal tst_TextEdit::leaveJournal(const QString& id, const QString& transcript, const QString& text,
                                             int secondsAgo)
{
    recovery::Journal journal;
    journal.id = id;
    journal.transcript = transcript;
    // The media path is the transcript path with its last five characters dropped: "kept.mp3.html"
    // gives "kept.mp3"; an empty transcript gives an empty media path.
    journal.media = transcript.isEmpty() ? QString() : transcript.chopped(5);
    // Dated secondsAgo in the past, in UTC, so two journals can be ordered by age, as
    // recoveryOffersOneByOne does with 30 and 90 seconds.
    journal.written = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    // Records the transcript's size and modification time as they are now; a later append to the
    // file makes them differ, which recoveryOffer uses for its changedSince rows.
    recovery::describeFile(transcript, &journal.baseSize, &journal.baseModified);
    // The text goes through a QTextDocument so the journal holds the document's HTML form, not the
    // raw plain text.
    QTextDocument document;
    document.setPlainText(text);
    // Only html carries the text; recoveryOffer compares the editor's plain text after a restore
    // with the text given here.
    journal.html = document.toHtml();
    // init removed the folder, so it is made again before the journal is written into it.
    QDir().mkpath(editor->journal->folder());
    // Stored as "<id>.journal"; recoveryOffer checks for the journal's survival by that same name.
    QFile file(editor->journal->folder() + QLatin1Char('/') + id + QStringLiteral(".journal"));
    if (file.open(QIODevice::WriteOnly))
        file.write(recovery::encode(journal));
    return journal;
}

// The window starts on the program's guide, unmodified; Save becomes enabled only once a keystroke
// marks the text modified.
void tst_TextEdit::startsWithTheGuide()
{
    QVERIFY(text().startsWith(QStringLiteral("Welcome to Lenmoss")));
    QCOMPARE(editor->currentFileName(), QStringLiteral("./skin/default/quorvantel.txt"));
    // "[*]" is Qt's window-title placeholder, which is shown as the modified mark once the window
    // is modified.
    QCOMPARE(editor->windowTitle(), QStringLiteral("quorvantel.txt[*] - Lenmoss"));
    QVERIFY(!editor->actionSave->isEnabled());
    QTest::keyClicks(editor->textEdit, QStringLiteral("x"));
    QVERIFY(editor->isWindowModified());
    QVERIFY(editor->actionSave->isEnabled());
}

// Rows pair a key and modifiers with whether the editor must hand the key on through its
// keyDelegate signal instead of typing it.
void tst_TextEdit::keyDelegation_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("delegated");
    QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << true;
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << true;
    QTest::newRow("F9") << int(Qt::Key_F9) << int(Qt::NoModifier) << true;
    // With their modifiers: whether they are the player's is its key
    // table's to say (the learner may have chosen them).
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    QTest::newRow("a digit") << int(Qt::Key_7) << int(Qt::NoModifier) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    // The keypad modifier on a digit still counts as typing, not as a key to hand on.
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << false;
}

// Clicks one key into the focused text and checks whether keyDelegate fired, and with what value.
void tst_TextEdit::keyDelegation()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, delegated);
    // The spy records every keyDelegate emission made during the click.
    QSignalSpy spy(editor.get(), &TextEdit::keyDelegate);
    // Focus is set so the click reaches the edit widget's own key handling.
    editor->textEdit->setFocus();
    QTest::keyClick(editor->textEdit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spy.count(), delegated ? 1 : 0);
    // The signal's argument is the key code OR-ed with the modifier flags: Shift+F5 must arrive as
    // Qt::Key_F5 | Qt::ShiftModifier.
    if (delegated)
        QCOMPARE(spy.first().first().toInt(), key | modifiers);
}

// With no selection, Bold acts on the whole word under the cursor and on what is typed next.
void tst_TextEdit::boldOnTheWordUnderTheCursor()
{
    editor->textEdit->setPlainText(QStringLiteral("hello world"));
    QTextCursor cursor(editor->textEdit->document());
    // Position 2 lies inside "hello", so that word is the one made bold.
    cursor.setPosition(2);
    editor->textEdit->setTextCursor(cursor);
    editor->actionTextBold->trigger(); // checked now
    QTextCursor probe(editor->textEdit->document());
    // charFormat reads the character before the position: position 1 gives "h", in the bold word.
    probe.setPosition(1);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    // Position 8 reads the character at index 7, the "o" of "world".
    probe.setPosition(8);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Normal)); // "world" untouched
    QTest::keyClicks(editor->textEdit, QStringLiteral("XY")); // typed at the cursor: bold too
    // After "XY" is typed at 2, the text is "heXYllo world" and position 4 reads the typed "Y".
    probe.setPosition(4);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(editor->actionTextBold->isChecked());
}

// A size of 0 in the table means the typed entry must be ignored and the text keep the size it
// had.
void tst_TextEdit::sizes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("size");
    QTest::newRow("12") << "12" << 12.0;
    // Any positive value is taken, even one that is not among the box's entries.
    QTest::newRow("13, not in the list") << "13" << 13.0;
    QTest::newRow("-3") << "-3" << 0.0;
    QTest::newRow("0") << "0" << 0.0;
    QTest::newRow("letters") << "big" << 0.0;
}

// Types an entry into the size box and checks the point size of the word under the cursor.
void tst_TextEdit::sizes()
{
    QFETCH(QString, typed);
    QFETCH(double, size);
    editor->textEdit->setPlainText(QStringLiteral("hello world"));
    QTextCursor cursor(editor->textEdit->document());
    // The cursor sits inside "hello" with no selection, so the size is applied to that word.
    cursor.setPosition(2);
    editor->textEdit->setTextCursor(cursor);
    // At the start of a non-empty block charFormat reads the first character, so this is the size
    // of "h" before the change.
    const double before = QTextCursor(editor->textEdit->document()).charFormat().fontPointSize();
    // Typed into the editable size box and confirmed with Enter.
    editor->comboSize->setFocus();
    // Selecting everything first makes the typed text replace the box's current entry instead of
    // adding to it.
    editor->comboSize->lineEdit()->selectAll();
    QTest::keyClicks(editor->comboSize->lineEdit(), typed);
    QTest::keyClick(editor->comboSize->lineEdit(), Qt::Key_Return);
    QTextCursor probe(editor->textEdit->document());
    probe.setPosition(1);
    // A positive size must be applied; otherwise the old one stays: "-3", "0" and "big" all
    // compare with `before`.
    QCOMPARE(probe.charFormat().fontPointSize(), size > 0 ? size : before);
}

// textStyle's index picks the paragraph style; the list style is changed in place, and Standard
// takes the block out of the list.
void tst_TextEdit::listStyles()
{
    editor->textEdit->setPlainText(QStringLiteral("first\nsecond"));
    QTextCursor cursor(editor->textEdit->document());
    // A cursor at the start with no selection makes only the first paragraph the target.
    editor->textEdit->setTextCursor(cursor);
    editor->textStyle(1); // Bullet List (Disc)
    QTextCursor probe(editor->textEdit->document());
    QVERIFY(probe.currentList());
    QCOMPARE(probe.currentList()->format().style(), QTextListFormat::ListDisc);
    // The indent belongs to the list, while the block's own indent stays 0.
    QCOMPARE(probe.currentList()->format().indent(), 1);
    QCOMPARE(probe.blockFormat().indent(), 0);
    // Index 5 restyles the list the block is already in rather than making a second one.
    editor->textStyle(5); // Ordered List (Alpha lower): the same list, restyled
    QCOMPARE(QTextCursor(editor->textEdit->document()).currentList()->format().style(), QTextListFormat::ListLowerAlpha);
    editor->textStyle(0); // Standard: out of the list
    QVERIFY(!QTextCursor(editor->textEdit->document()).currentList());
}

// The alignment buttons follow the cursor: moving between blocks of different alignment changes
// which button is checked.
void tst_TextEdit::alignmentIsReflected()
{
    editor->textEdit->setPlainText(QStringLiteral("left\ncentred"));
    QTextCursor cursor(editor->textEdit->document());
    cursor.movePosition(QTextCursor::End);
    editor->textEdit->setTextCursor(cursor);
    // Only the block under the cursor, the second line, is centred.
    editor->actionAlignCenter->trigger();
    cursor.movePosition(QTextCursor::Start);
    editor->textEdit->setTextCursor(cursor);
    // Back on the first line the buttons show its default left alignment.
    QVERIFY(editor->actionAlignLeft->isChecked());
    cursor.movePosition(QTextCursor::End);
    editor->textEdit->setTextCursor(cursor);
    QVERIFY(editor->actionAlignCenter->isChecked());
    // Exactly one alignment button is checked at a time.
    QVERIFY(!editor->actionAlignLeft->isChecked() && !editor->actionAlignRight->isChecked()
            && !editor->actionAlignJustify->isChecked());
}

// Rows give what is typed in Save As, the name actually written and the first bytes of the file
// written.
void tst_TextEdit::saveAsSuffixes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("startsWith");
    // A name without a suffix gets ".html" appended and is written as HTML.
    QTest::newRow("notes") << "notes" << "notes.html" << QByteArray("<!DOCTYPE HTML");
    // The suffix is recognised regardless of case, and the file is written as plain text.
    QTest::newRow("notes.TXT") << "notes.TXT" << "notes.TXT" << QByteArray("Dear diary");
    QTest::newRow("notes.odt") << "notes.odt" << "notes.odt" << QByteArray("PK");
    // ".rtf" is not a format written here, so ".html" is appended after it rather than replacing
    // it.
    QTest::newRow("notes.rtf") << "notes.rtf" << "notes.rtf.html" << QByteArray("<!DOCTYPE HTML");
}

// Checks the suffix rule alone, then that saving writes exactly that file and the window takes its
// name.
void tst_TextEdit::saveAsSuffixes()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, startsWith);
    // withSaveSuffix is static, so its rule is checked without any window state.
    QCOMPARE(QFileInfo(TextEdit::withSaveSuffix(typed)).fileName(), written);
    editor->textEdit->setPlainText(QStringLiteral("Dear diary, I heard it twice."));
    // Saved under the typed name; the written file must carry the suffixed name.
    QVERIFY(editor->saveDocumentAs(dir.filePath(typed)));
    QFile saved(dir.filePath(written));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY2(saved.readAll().startsWith(startsWith), qPrintable(written));
    QCOMPARE(editor->currentFileName(), dir.filePath(written));
    // After a successful save the window is no longer marked modified.
    QVERIFY(!editor->isWindowModified());
    QCOMPARE(editor->windowTitle(), written + QStringLiteral("[*] - Lenmoss"));
}

// Rows give raw file bytes, the text that must end the shown document, and whether any bold
// formatting must survive.
void tst_TextEdit::loadsRichOrPlainText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("bold");
    QTest::newRow("HTML") << QByteArray("<html><body><p>a <b>bold</b> word</p></body></html>") << "a bold word" << true;
    // A "<" in plain text must not make the file be taken for HTML.
    QTest::newRow("plain text with a <") << QByteArray("if a < b then\nstop") << "if a < b then\nstop" << false;
    QTest::newRow("UTF-8 HTML with a charset") << QByteArray("<html><head><meta charset=\"utf-8\"></head><body>caf\xc3\xa9</body></html>")
                                              << "café" << false;
    // Hostile or odd files load as text, run nothing and fetch nothing.
    QTest::newRow("scripts and remote images")
        << QByteArray("<html><body><script>alert(1)</script><img src=\"http://192.0.2.1/x.png\">ok</body></html>")
        << "ok" << false;
    const QString utf16 = QStringLiteral("<html><body>\u00fcber</body></html>");
    // The marker bytes are followed by the QString's own 16-bit units, copied as they lie in
    // memory.
    QTest::newRow("UTF-16 HTML") << (QByteArray("\xff\xfe", 2)
                                     + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2))
                                 << "über" << false;
    QByteArray table("<html><body><table>");
    // 3000 rows of four cells, 12000 cells in all, must still load, with "end" shown after them.
    for (int row = 0; row < 3000; ++row)
        table += "<tr><td>a</td><td>b</td><td>c</td><td>d</td></tr>";
    QTest::newRow("an enormous table") << table + "</table>end</body></html>" << "end" << false;
    // The length 16 is given so the embedded zero bytes are kept; from a bare char pointer the
    // array would stop at the first zero.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe garbage \x00", 16) << QString() << false;
    // Plain text in the encoding it was written in.
    const QString plain = QStringLiteral("Gr\u00fc\u00dfe, caf\u00e9 \u201cquoted\u201d");
    QTest::newRow("plain UTF-8") << plain.toUtf8() << plain << false;
    QTest::newRow("plain UTF-8 with a mark") << QByteArray("\xef\xbb\xbf") + plain.toUtf8() << plain << false;
    // The WriteBom flag makes each encoder put a byte order mark in front of the text.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("plain UTF-16 LE with a mark") << QByteArray(le(plain)) << plain << false;
    QTest::newRow("plain UTF-16 BE with a mark") << QByteArray(be(plain)) << plain << false;
    // Plain text that is not valid UTF-8 must still be read with its accented letters intact.
    QTest::newRow("plain Latin-1") << QByteArray("Gr\xfc\xdf" "e, caf\xe9") << QStringLiteral("Gr\u00fc\u00dfe, caf\u00e9")
                                   << false;
}

// Loads each row's bytes from a file with an uninformative suffix, then checks what failed loads
// and a named pipe leave behind.
void tst_TextEdit::loadsRichOrPlainText()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(bool, bold);
    // The ".any" suffix means the loader cannot go by the name to tell HTML from plain text.
    const QString path = file(QStringLiteral("load.any"), content);
    QVERIFY(editor->loadDocument(path));
    // A null `shown` skips the text check; the binary row only has to load. Trimming lets HTML's
    // extra blank lines pass.
    if (!shown.isNull())
        QVERIFY2(text().trimmed().endsWith(shown), qPrintable(text()));
    bool anyBold = false;
    // Every format range of every block is scanned; any weight above Normal counts as bold.
    for (QTextBlock b = editor->textEdit->document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.textFormats())
            anyBold |= r.format.fontWeight() > QFont::Normal;
    QCOMPARE(anyBold, bold);
    QCOMPARE(editor->currentFileName(), path);
    // A missing file fails to load and must leave the current document and its name as they were.
    QVERIFY(!editor->loadDocument(dir.filePath(QStringLiteral("missing.html"))));
    QCOMPARE(editor->currentFileName(), path); // a failed load changes nothing
#ifdef Q_OS_UNIX
    // A pipe named like a document would block reading for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.html"));
    // A pipe left by an earlier row would make mkfifo fail, so it is removed first.
    QFile::remove(pipe);
    // Opening a FIFO for reading blocks until a writer appears, so the loader must turn it down
    // before reading it.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QVERIFY(!editor->loadDocument(pipe));
    // isTextDocument must also reject the pipe, without blocking on it.
    QVERIFY(!TextEdit::isTextDocument(pipe));
    QCOMPARE(editor->currentFileName(), path);
#endif
}

// Reads a file as UTF-8, or gives an empty string when it cannot be opened.
QString tst_TextEdit::contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// fileSaveDefault on a recording first saves the open document, then switches to that recording's
// own transcript, starting empty.
void tst_TextEdit::eachRecordingHasItsOwnTranscript()
{
    // Notes being typed, then two lessons one after the other.
    QVERIFY(editor->saveDocumentAs(dir.filePath(QStringLiteral("notes.html"))));
    QTest::keyClicks(editor->textEdit, QStringLiteral("typed since the last save"));
    const QString lesson1 = dir.filePath(QStringLiteral("lesson1.mp3"));
    const QString lesson2 = dir.filePath(QStringLiteral("lesson2.mp3"));
    QVERIFY(editor->fileSaveDefault(lesson1));
    // The modified notes must reach their file before the editor switches to the lesson.
    QVERIFY(contentOf(dir.filePath(QStringLiteral("notes.html"))).contains(QStringLiteral("typed since"))); // saved first
    // A new, empty transcript, named beside the recording and written there
    // at the first keystroke (nothing to write before it).
    QCOMPARE(editor->currentFileName(), lesson1 + QStringLiteral(".html"));
    QCOMPARE(editor->currentRecording(), lesson1);
    QCOMPARE(text(), QString());
    // The new transcript is not written while it is still empty.
    QVERIFY(!QFileInfo::exists(lesson1 + QStringLiteral(".html")));
    QTest::keyClick(editor->textEdit, Qt::Key_L);
    // QTRY because the first keystroke's write may complete after the click returns;
    // isOurTranscript must recognise the file as the editor's own.
    QTRY_VERIFY(TextEdit::isOurTranscript(lesson1 + QStringLiteral(".html")));
    QVERIFY(!contentOf(lesson1 + QStringLiteral(".html")).contains(QStringLiteral("typed since")));
    QVERIFY(contentOf(lesson1 + QStringLiteral(".html")).contains(QStringLiteral("l")));

    QTest::keyClicks(editor->textEdit, QStringLiteral("esson one words"));
    // Switching to lesson 2 writes lesson 1's text to its transcript first.
    QVERIFY(editor->fileSaveDefault(lesson2));
    QVERIFY(contentOf(lesson1 + QStringLiteral(".html")).contains(QStringLiteral("lesson one words")));
    QCOMPARE(text(), QString()); // lesson 2 does not start as a copy of lesson 1
    QVERIFY(!contentOf(lesson2 + QStringLiteral(".html")).contains(QStringLiteral("lesson one")));

    // Back to lesson 1: its transcript, as it was left.
    QVERIFY(editor->fileSaveDefault(lesson1));
    QCOMPARE(text(), QStringLiteral("lesson one words"));
    // Named for its recording, not for the file it is kept in.
    QCOMPARE(editor->windowTitle(), QStringLiteral("Transcript of lesson1.mp3[*] - Lenmoss"));
}

// A recording's transcript is saved by the autosave timer; a document loaded with no recording
// keeps its timer running but is never written by it.
void tst_TextEdit::transcriptSavesItself()
{
    // Typed into a recording's transcript: in its file a few seconds later
    // without Ctrl+S, and again after more typing. A document the learner
    // opened from elsewhere is written only when they say so.
    const QString lesson = dir.filePath(QStringLiteral("autosaved.mp3"));
    // Transcripts are named by appending ".html" to the recording's path.
    const QString transcript = lesson + QStringLiteral(".html");
    QVERIFY(editor->fileSaveDefault(lesson));
    QTest::keyClicks(editor->textEdit, QStringLiteral("first words"));
    QVERIFY(editor->textEdit->document()->isModified());
    // The wait is the autosave delay plus five seconds of slack for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(contentOf(transcript).contains(QStringLiteral("first words")),
                             TextEdit::autoSaveDelayMs + 5000);
    // The automatic save also clears the modified flag.
    QVERIFY(!editor->textEdit->document()->isModified());
    QTest::keyClicks(editor->textEdit, QStringLiteral(" and more"));
    QTRY_VERIFY_WITH_TIMEOUT(contentOf(transcript).contains(QStringLiteral("first words and more")),
                             TextEdit::autoSaveDelayMs + 5000);

    const QString notes = dir.filePath(QStringLiteral("own notes.html"));
    QVERIFY(editor->saveDocumentAs(notes));
    // Loading with an empty recording makes this an ordinary document, not a transcript.
    QVERIFY(editor->loadDocument(notes, QString()));
    QTest::keyClicks(editor->textEdit, QStringLiteral("draft"));
    // The automatic save's moment comes and goes.
    QVERIFY(editor->autoSaveTimer->isActive());
    // Once the timer has run out, the file must still lack the draft and the document still be
    // modified.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->autoSaveTimer->isActive(), TextEdit::autoSaveDelayMs + 5000);
    QVERIFY(!contentOf(notes).contains(QStringLiteral("draft")));
    QVERIFY(editor->textEdit->document()->isModified());
    // Marked unmodified so no save question comes up when the test ends.
    editor->textEdit->document()->setModified(false);
}

// The guide file on disk must never change: it is neither copied into a transcript nor saved over
// when typed into.
void tst_TextEdit::theGuideIsNeverWritten()
{
    // The guide's bytes are read once here and compared again at the end.
    const QString guide = contentOf(TextEdit::guidePath);
    QVERIFY(guide.startsWith(QStringLiteral("Welcome to Lenmoss")));
    // Opening the first recording: the guide is not its transcript.
    const QString lesson = dir.filePath(QStringLiteral("guided.mp3"));
    // Leaving the unmodified guide for a recording gives an empty transcript, not a copy of the
    // guide.
    QVERIFY(editor->fileSaveDefault(lesson));
    QVERIFY(!contentOf(lesson + QStringLiteral(".html")).contains(QStringLiteral("Welcome")));
    QCOMPARE(text(), QString());

    // Typed into: the learner is asked, and the guide stays the program's.
    QVERIFY(editor->loadDocument(TextEdit::guidePath));
    QTest::keyClicks(editor->textEdit, QStringLiteral("my words "));
    // Leaving the modified guide raises a question, answered Discard before the switch that raises
    // it.
    answerNextMessageBox(QMessageBox::Discard);
    QVERIFY(editor->fileSaveDefault(dir.filePath(QStringLiteral("guided2.mp3"))));
    QVERIFY2(seenMessage.startsWith(QStringLiteral("The guide has been modified.")), qPrintable(seenMessage));
    // Discarding leaves the guide file exactly as it was.
    QCOMPARE(contentOf(TextEdit::guidePath), guide);
}

// New on a recording's transcript: the text is kept aside under an ".earlier" name and the
// transcript starts empty, without ever overwriting earlier work.
void tst_TextEdit::newStartsTheTranscriptAnew()
{
    const QString lesson = dir.filePath(QStringLiteral("again.mp3"));
    const QString transcript = lesson + QStringLiteral(".html");
    // Text kept aside goes to the recording's path plus ".earlier.html"; later ones get "-2" and
    // so on.
    const QString earlier = lesson + QStringLiteral(".earlier.html");
    QVERIFY(editor->fileSaveDefault(lesson));
    // The first keystroke writes the transcript; what follows waits for
    // the automatic save.
    QTest::keyClicks(editor->textEdit, QStringLiteral("first "));
    QTRY_VERIFY(QFileInfo::exists(transcript));
    QTest::keyClicks(editor->textEdit, QStringLiteral("attempt"));

    // Cancelled: nothing changes.
    answerNextMessageBox(QMessageBox::Cancel);
    editor->fileNew();
    QCOMPARE(text(), QStringLiteral("first attempt"));

    // Saved, then kept aside: the recording's transcript is a new, empty one.
    answerNextMessageBox(QMessageBox::Save);
    editor->fileNew();
    QVERIFY2(seenMessage.startsWith(QStringLiteral("The transcript \u201cagain.mp3.html\u201d of \u201cagain.mp3\u201d")),
             qPrintable(seenMessage));
    QCOMPARE(text(), QString());
    QCOMPARE(editor->currentFileName(), transcript);
    QCOMPARE(editor->currentRecording(), lesson);
    QVERIFY(contentOf(earlier).contains(QStringLiteral("first attempt")));
    QVERIFY(TextEdit::isOurTranscript(transcript));
    QVERIFY(!contentOf(transcript).contains(QStringLiteral("attempt")));
    QVERIFY(editor->statusBar()->currentMessage().contains(QStringLiteral("again.mp3.earlier.html")));

    // Discarded over an empty transcript: there is nothing to keep.
    QTest::keyClicks(editor->textEdit, QStringLiteral("second attempt"));
    // Discarding the typing leaves an empty transcript on disk, so nothing is kept aside and no
    // ".earlier-2" file appears.
    answerNextMessageBox(QMessageBox::Discard);
    editor->fileNew();
    QCOMPARE(text(), QString());
    QVERIFY(!QFileInfo::exists(lesson + QStringLiteral(".earlier-2.html")));

    // Saved work is never overwritten: the next one finds a free name.
    QTest::keyClicks(editor->textEdit, QStringLiteral("third attempt"));
    // Saved, the document is unmodified, so New asks nothing and still keeps the saved text aside.
    QVERIFY(editor->fileSave());
    editor->fileNew();
    // ".earlier.html" is taken, so this one goes to ".earlier-2.html".
    QVERIFY(contentOf(lesson + QStringLiteral(".earlier-2.html")).contains(QStringLiteral("third attempt")));
    QVERIFY(contentOf(earlier).contains(QStringLiteral("first attempt")));

    // The next session opens the new transcript.
    QTest::keyClicks(editor->textEdit, QStringLiteral("fourth"));
    QVERIFY(editor->fileSave());
    // Loading the guide detaches the recording, as the empty currentRecording shows.
    QVERIFY(editor->loadDocument(TextEdit::guidePath));
    QCOMPARE(editor->currentRecording(), QString());
    // Reopening the recording reads the new transcript, which holds the last saved text.
    QVERIFY(editor->fileSaveDefault(lesson));
    QCOMPARE(text(), QStringLiteral("fourth"));
}

// Files found at a transcript's name that the editor did not write: a hand-made page and a file of
// other bytes.
void tst_TextEdit::aPageNotOursIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a page made by hand")
        << QByteArray("<html><head><style>p{color:red}</style><script>go()</script></head>"
                      "<body><!-- notes --><form><input name=a></form><p>hand made</p></body></html>");
    QTest::newRow("a picture with that name") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

// A file at the transcript's name that the editor did not write is left untouched; the transcript
// goes to a ".lenmoss.html" name instead, announced once.
void tst_TextEdit::aPageNotOursIsLeftAlone()
{
    QFETCH(QByteArray, content);
    // The recording's name includes a hash of the row's tag, so rows do not meet each other's
    // files.
    const QString media = dir.filePath(
        QStringLiteral("handmade-%1.mp3").arg(qHash(QString::fromLatin1(QTest::currentDataTag()))));
    const QString page = file(QFileInfo(media).fileName() + QStringLiteral(".html"), content);
    // The box telling about the other file is answered with Ok.
    answerNextMessageBox(QMessageBox::Ok);
    QVERIFY(editor->fileSaveDefault(media));
    QVERIFY2(seenMessage.contains(QStringLiteral("not written by Lenmoss")), qPrintable(seenMessage));
    // The own transcript is the recording's path plus ".lenmoss.html".
    const QString kept = media + QStringLiteral(".lenmoss.html");
    QCOMPARE(editor->currentFileName(), kept);
    QTest::keyClicks(editor->textEdit, QStringLiteral("my transcript"));
    QVERIFY(editor->fileSave());
    QFile original(page);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The other file keeps every byte it had.
    QCOMPARE(original.readAll(), content); // untouched
    QVERIFY(contentOf(kept).contains(QStringLiteral("my transcript")));

    // Told once: the next time the transcript simply opens.
    QVERIFY(editor->loadDocument(TextEdit::guidePath));
    seenMessage.clear();
    QVERIFY(editor->fileSaveDefault(media));
    // The second time no box comes up, and the kept transcript opens with its text.
    QCOMPARE(seenMessage, QString());
    QCOMPARE(text(), QStringLiteral("my transcript"));
}

// Three kinds of folder a recording can lie in that cannot take a transcript.
void tst_TextEdit::transcriptKeptElsewhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder that is gone") << QStringLiteral("gone");
    QTest::newRow("a read-only file system") << QStringLiteral("read-only");
    QTest::newRow("a folder without write permission") << QStringLiteral("no permission");
}

// Depending on the row, the recording's folder is missing, on a read-only file system, or lacking
// write permission.
void tst_TextEdit::transcriptKeptElsewhere()
{
    // A recording in a folder that cannot be written (a disc, a read-only
    // share, another user's): opening it asks nothing; the transcript is
    // kept in the learner's own folder from the start, and they are told
    // so once for the folder, above the text, without losing the keyboard.
    QFETCH(QString, kind);
    // The window must be active for the focus checks below to mean anything.
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    // Only the read-only row mounts a file system; the pointer stays empty otherwise.
    std::unique_ptr<SmallFileSystem> small;
    QTemporaryDir shared;
    QString folder;
    // The folder is never created, so nothing can be written there.
    if (kind == QLatin1String("gone")) {
        folder = dir.filePath(QStringLiteral("no such folder"));
    } else if (kind == QLatin1String("read-only")) {
        small = std::make_unique<SmallFileSystem>(QStringLiteral("64k"));
        // Mounting needs privileges; without them the row is skipped rather than failed.
        if (!small->isMounted() || !small->makeReadOnly())
            QSKIP("cannot mount a file system here (needs root)");
        folder = small->path();
    } else {
        // Leaving the owner only read and search permission makes the folder unwritable for an
        // ordinary user.
        QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(QDir(shared.path()).filePath(QStringLiteral("probe")));
        // If the probe file can still be created the user bypasses permissions, and the row is
        // skipped.
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this user may write in any folder (root): the read-only file system stands for it");
        folder = shared.path();
    }
    const QString recording = QDir(folder).filePath(QStringLiteral("lesson.mp3"));
    const QString next = QDir(folder).filePath(QStringLiteral("lesson 2.mp3"));
    // The kept-elsewhere path is computed from the recording's path, so the test can know it
    // beforehand.
    const QString elsewhere = TextEdit::keptElsewherePathFor(recording);
    // Leftovers from earlier rows would hold text, so both paths are cleared first.
    QFile::remove(elsewhere);
    QFile::remove(TextEdit::keptElsewherePathFor(next));

    editor->textEdit->setFocus();
    QVERIFY(editor->fileSaveDefault(recording));
    // Opening the recording raises no modal dialog; the notice is the only thing said.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(editor->findChildren<QMessageBox*>().isEmpty());
    QCOMPARE(text(), QString());
    QCOMPARE(editor->currentFileName(), elsewhere);
    QCOMPARE(editor->currentRecording(), recording);
    // Notices are looked up by a key; a missing one gives null.
    QWidget* told = editor->notices->notice(QStringLiteral("keptElsewhere"));
    QVERIFY(told);
    QTRY_VERIFY(told->isVisible());
    QCOMPARE(told->window(), editor.get()); // in the window, not one of its own
    const QString said = told->findChild<QLabel*>(QStringLiteral("text"))->text();
    // The notice names both the recording's folder and the folder the transcript is kept in, in
    // native separators.
    QVERIFY2(said.contains(QDir::toNativeSeparators(folder)), qPrintable(said));
    QVERIFY2(said.contains(QDir::toNativeSeparators(QFileInfo(elsewhere).absolutePath())), qPrintable(said));
    // The notice does not take focus from the text.
    QCOMPARE(QApplication::focusWidget(), editor->textEdit);

    QTest::keyClicks(editor->textEdit, QStringLiteral("first words"));
    QCOMPARE(QApplication::focusWidget(), editor->textEdit);
    QVERIFY(editor->findChildren<QMessageBox*>().isEmpty());
    // Autosave writes the typing to the kept-elsewhere file within the delay plus slack.
    QTRY_VERIFY_WITH_TIMEOUT(contentOf(elsewhere).contains(QStringLiteral("first words")),
                             TextEdit::autoSaveDelayMs + 5000);
    // Nothing is written beside the recording.
    QVERIFY(!QFileInfo::exists(recording + QStringLiteral(".html")));

    // Closed, it stays closed for the folder's next recording, and after a
    // restart; the status bar still says where the transcript goes.
    QTest::mouseClick(told->findChild<QToolButton*>(), Qt::LeftButton);
    QTRY_VERIFY(!editor->notices->notice(QStringLiteral("keptElsewhere")));
    QVERIFY(editor->fileSaveDefault(next));
    QCOMPARE(editor->currentFileName(), TextEdit::keptElsewherePathFor(next));
    QVERIFY(!editor->notices->notice(QStringLiteral("keptElsewhere")));
    // With the notice closed, the status bar still names the file the transcript goes to.
    QVERIFY2(editor->statusBar()->currentMessage().contains(
                 QDir::toNativeSeparators(TextEdit::keptElsewherePathFor(next))),
             qPrintable(editor->statusBar()->currentMessage()));
    // A new editor stands for a restart; the closed notice must stay closed for that folder.
    editor = std::make_unique<TextEdit>();
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QVERIFY(editor->fileSaveDefault(next));
    QVERIFY(!editor->notices->notice(QStringLiteral("keptElsewhere")));

    // Another recording, then this one again: its transcript is found there.
    QVERIFY(editor->fileSaveDefault(dir.filePath(QStringLiteral("other.mp3"))));
    QCOMPARE(text(), QString());
    QVERIFY(editor->fileSaveDefault(recording));
    // Coming back, the transcript is found at its kept-elsewhere path with the text typed earlier.
    QCOMPARE(text(), QStringLiteral("first words"));
    QCOMPARE(editor->currentFileName(), elsewhere);
    QFile::remove(elsewhere);
}

// Rows give the answer to the save question and whether New must then clear the text and whether
// the typing must be on disk.
void tst_TextEdit::promptAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Save") << int(QMessageBox::Save) << true << true;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
}

// Types into a saved document, answers New's save question, and checks the text and the file.
void tst_TextEdit::promptAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    QFETCH(bool, saved);
    // Each answer writes its own file, named by its numeric value.
    const QString path = dir.filePath(QStringLiteral("prompt%1.txt").arg(answer));
    QVERIFY(editor->saveDocumentAs(path));
    QTest::keyClicks(editor->textEdit, QStringLiteral("unsaved"));
    answerNextMessageBox(static_cast<QMessageBox::StandardButton>(answer));
    editor->fileNew();
    // Asked once, naming the document.
    QVERIFY2(seenMessage.startsWith(QStringLiteral("The document \u201cprompt%1.txt\u201d has been modified.").arg(answer)),
             qPrintable(seenMessage));
    // Only Cancel leaves the typed text in the editor.
    QCOMPARE(text().isEmpty(), cleared);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only Save puts the typed word into the file.
    QCOMPARE(file.readAll().contains("unsaved"), saved);
}

// A word chosen by double-click in the phonetic dialog is inserted at the cursor.
void tst_TextEdit::lookedUpWordGoesIntoTheText()
{
    // New on the unmodified guide asks nothing and starts an empty document.
    editor->fileNew();
    QTest::keyClicks(editor->textEdit, QStringLiteral("For "));
    editor->lookupPhonetic();
    // The dialog is found as a child of the editor, by its type.
    auto* dialog = editor->findChild<PhoneticDialog*>();
    QVERIFY(dialog);
    auto* results = dialog->findChild<QListWidget*>(QStringLiteral("displayResult"));
    QVERIFY(results && results->count() > 0);
    const QString word = results->item(0)->text();
    // The signal is emitted directly, as a double-click on the first result would emit it.
    emit results->itemDoubleClicked(results->item(0));
    // The chosen word lands after the text typed before, where the cursor was.
    QCOMPARE(text(), QStringLiteral("For ") + word);
    // The dialog is deleted here so it does not outlive this test's checks.
    delete dialog;
}

void tst_TextEdit::hostileDocuments_data()
{
    // Pages that would take the text engine minutes, or its stack: refused
    // with a word, at once. An ordinary page still opens.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    // Concatenates `piece` `times` times, building the deeply nested or very long pages below.
    const auto repeat = [](const char* piece, int times) {
        QByteArray out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    // Twenty levels of nested tables are refused while the last row's three levels open, so the
    // limit lies in between.
    QTest::newRow("20 nested tables") << "<html><body>" + repeat("<table><tr><td>", 20) + "deep"
                                             + repeat("</td></tr></table>", 20) + "</body></html>"
                                      << false;
    QTest::newRow("10,000 unclosed tables") << "<html><body>" + repeat("<table><tr><td>", 10000) << false;
    QTest::newRow("100,000 nested divs") << "<html><body>" + repeat("<div>", 100000) + "x" << false;
    QTest::newRow("100,000 nested spans") << "<html><body>" + repeat("<span>", 100000) + "x" << false;
    // Each span piece is 37 bytes, so 300,000 of them make about 11 million bytes in a single
    // paragraph.
    QTest::newRow("a 10 MB paragraph of coloured spans")
        << "<html><body><p>" + repeat("<span style=\"color:#c00\">word </span>", 300000) + "</p></body></html>"
        << false;
    QTest::newRow("an ordinary page: tables 3 deep, unclosed p and td")
        << QByteArray("<html><body><p>one<p>two<table><tr><td>a<td>b<table><tr><td>c<table><tr><td>the end"
                      "</table></table></table><ul><li>x<li>y</ul><br><img src=\"none.png\"/></body></html>")
        << true;
}

// Loads each page over a new, empty document: an ordinary page opens, the others are refused with
// a box naming the file.
void tst_TextEdit::hostileDocuments()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    // Starts an empty, unnamed document so the checks below can tell it was left as it was.
    editor->fileNew();
    const QString path = file(QStringLiteral("hostile.html"), content);
    // Only a refusal raises a box, so only then is an answer queued.
    if (!opens)
        answerNextMessageBox(QMessageBox::Ok);
    QCOMPARE(editor->loadDocument(path), opens);
    if (opens) {
        QVERIFY(text().contains(QStringLiteral("the end")));
        return;
    }
    // The box may come up after loadDocument returns, hence the wait.
    QTRY_VERIFY(!seenMessage.isEmpty());
    QVERIFY2(seenMessage.contains(QStringLiteral("hostile.html")), qPrintable(seenMessage));
    QCOMPARE(text(), QString()); // the document before it stays
    // The refused file does not become the current file: the name stays empty.
    QCOMPARE(editor->currentFileName(), QString());
}

// One real picture beside the page and several sources that must not be read: device files and a
// remote address.
void tst_TextEdit::picturesOnlyFromOrdinaryFiles_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("shown");
    // A tiny 4 by 4 picture is enough to prove an ordinary file is loaded.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(png));
    QTest::newRow("a picture beside it") << QUrl::fromLocalFile(png).toString() << true;
#ifdef Q_OS_UNIX
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("file:///dev/urandom") << QStringLiteral("file:///dev/urandom") << false;
#endif
    QTest::newRow("a remote picture") << QStringLiteral("http://192.0.2.1/x.png") << false;
}

// Loads a page referring to each row's source and checks whether the document got the picture's
// data.
void tst_TextEdit::picturesOnlyFromOrdinaryFiles()
{
    QFETCH(QString, source);
    QFETCH(bool, shown);
    const QString path = file(QStringLiteral("pictured.html"),
                              "<html><body><p>ok <img src=\"" + source.toUtf8() + "\"></p></body></html>");
    QVERIFY(editor->loadDocument(path));
    // Rendering the widget lays the page out, which makes the document ask for its images.
    editor->textEdit->grab(); // lays the page out: the picture is asked for
    // The resource is looked up by the same URL the page used; a refused one comes back empty.
    const QVariant picture = editor->textEdit->document()->resource(QTextDocument::ImageResource, QUrl(source));
    // Data counts as shown whether it arrives as a QImage or as raw bytes.
    QCOMPARE(!picture.value<QImage>().isNull() || !picture.toByteArray().isEmpty(), shown);
    // Even with the picture refused, the page's text loads.
    QVERIFY(text().startsWith(QStringLiteral("ok")));
}

// Saving onto a file system too small for the text fails, names the full disk in a box and keeps
// the text.
void tst_TextEdit::fullDiskIsNamed()
{
    // A file system of 16 KB, mounted for the test where that is allowed
    // (as root, on Linux): the text does not fit.
    SmallFileSystem small(QStringLiteral("16k"));
    if (!small.isMounted())
        QSKIP("cannot mount a small file system here (needs root)");
    editor->fileNew();
    // 40,000 characters do not fit in 16 KB.
    editor->textEdit->setPlainText(QString(40000, QLatin1Char('w')));
    // The error box is answered with Ok.
    answerNextMessageBox(QMessageBox::Ok);
    QVERIFY(!editor->saveDocumentAs(QDir(small.path()).filePath(QStringLiteral("lesson.txt"))));
    QVERIFY2(seenMessage.contains(QStringLiteral("The disk is full")), qPrintable(seenMessage));
    QCOMPARE(text().size(), 40000); // still here
}

// Open over a modified text asks the save question first; Cancel stops there, so the file dialog
// never comes up.
void tst_TextEdit::openAsksAboutUnsavedText()
{
    // Open... over a modified text: the save question first; Cancel keeps it.
    const QString other = file(QStringLiteral("other.txt"), "another text");
    editor->fileNew();
    QTest::keyClicks(editor->textEdit, QStringLiteral("unsaved words"));
    // Should the file be asked for first, it is this one.
    ModalDriver fileDialog({ModalDriver::typeFileName(other)});
    answerMessageBoxes({QStringLiteral("Cancel")});
    editor->fileOpen();
    // Exactly one box came up, the save question.
    QCOMPARE(seenMessages.size(), 1);
    QVERIFY2(seenMessages.first().startsWith(QStringLiteral("The new document has been modified.")),
             qPrintable(seenMessages.first()));
    QCOMPARE(text(), QStringLiteral("unsaved words"));
}

// Rows give the answers to the recovery boxes and what must follow: Discard asks once more, and
// Restore over a transcript changed since asks whether to open the text as a new document.
void tst_TextEdit::recoveryOffer_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("changedSince"); // the transcript's file was written after the journal began
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("linked");        // restored under the transcript's name
    QTest::addColumn<bool>("journalKept");
    QTest::newRow("Restore") << QStringList{QStringLiteral("Restore")} << false << true << true << true;
    QTest::newRow("Later") << QStringList{QStringLiteral("Later")} << false << false << false << true;
    QTest::newRow("Discard, not sure") << QStringList{QStringLiteral("Discard"), QStringLiteral("No")} << false
                                       << false << false << true;
    QTest::newRow("Discard, sure") << QStringList{QStringLiteral("Discard"), QStringLiteral("Yes")} << false
                                   << false << false << false;
    QTest::newRow("newer text on the disk: as a new document")
        << QStringList{QStringLiteral("Restore"), QStringLiteral("Yes")} << true << true << false << true;
    QTest::newRow("newer text on the disk: not now")
        << QStringList{QStringLiteral("Restore"), QStringLiteral("No")} << true << false << false << true;
}

// Leaves a journal for an existing transcript, answers the offer, and checks what was restored,
// under which name, and whether the journal remains.
void tst_TextEdit::recoveryOffer()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, changedSince);
    QFETCH(bool, restored);
    QFETCH(bool, linked);
    QFETCH(bool, journalKept);
    // The transcript exists on disk with earlier content before the journal is made.
    const QString transcript = file(QStringLiteral("kept.mp3.html"), "<p>saved before</p>");
    const recovery::Journal left = leaveJournal(QStringLiteral("left"), transcript,
                                                QStringLiteral("first line\nsecond line\nthird\nfourth"));
    // Appending after the journal records the file's size and time makes the transcript newer than
    // the journal's base.
    if (changedSince) {
        QFile newer(transcript);
        QVERIFY(newer.open(QIODevice::Append));
        newer.write("<p>typed elsewhere</p>");
    }
    // Captured after any append, to check at the end that the offer wrote nothing.
    const QByteArray onDisk = contentOf(transcript).toUtf8();
    answerMessageBoxes(answers);
    // offerRecovery returns how many texts were restored, 1 or 0 here.
    QCOMPARE(editor->offerRecovery(), restored ? 1 : 0);
    // Each answer met one box: Discard and a changed transcript each add a second box.
    QCOMPARE(seenMessages.size(), answers.size());
    // The offer names the transcript and the recording and shows the first lines.
    for (const char* shown : {"kept.mp3.html", "kept.mp3\n", "first line\nsecond line\nthird"})
        QVERIFY2(seenMessages.first().contains(QString::fromUtf8(shown)), qPrintable(seenMessages.first()));
    // The fourth line is left out of the preview.
    QVERIFY(!seenMessages.first().contains(QStringLiteral("fourth")));

    QCOMPARE(text() == QStringLiteral("first line\nsecond line\nthird\nfourth"), restored);
    if (restored) {
        QVERIFY(editor->textEdit->document()->isModified());
        // A linked restore takes the transcript's name and recording; one opened as a new document
        // has neither.
        QCOMPARE(editor->currentFileName(), linked ? transcript : QString());
        QCOMPARE(editor->currentRecording(), linked ? left.media : QString());
        // The cursor is placed at the end of the restored text.
        QCOMPARE(editor->textEdit->textCursor().position(), text().size()); // typing goes on at the end
    } else {
        // Without a restore, the guide stays open.
        QCOMPARE(editor->currentFileName(), TextEdit::guidePath);
    }
    QCOMPARE(contentOf(transcript).toUtf8(), onDisk); // nothing is written by a restore
    // Only a confirmed Discard removes the journal.
    QCOMPARE(QFile::exists(editor->journal->folder() + QStringLiteral("/left.journal")), journalKept);
}

// Several journals are offered one after the other, a damaged one told about first, then the texts
// from oldest to newest.
void tst_TextEdit::recoveryOffersOneByOne()
{
    // Neither journal has a transcript, so neither has a recording either.
    leaveJournal(QStringLiteral("newer"), QString(), QStringLiteral("the newer text"), 30);
    leaveJournal(QStringLiteral("older"), QString(), QStringLiteral("the older text"), 90);
    QFile damaged(editor->journal->folder() + QStringLiteral("/damaged.journal"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The file is cut short, so it cannot be read as a journal.
    damaged.write("LENMOSS-JOURNAL 1\n0000\n{\"cut");
    damaged.close();
    // The damaged one is named first, then each text, oldest first.
    answerMessageBoxes({QStringLiteral("OK"), QStringLiteral("Later"), QStringLiteral("Restore")});
    QCOMPARE(editor->offerRecovery(), 1);
    QCOMPARE(seenMessages.size(), 3);
    QVERIFY2(seenMessages.at(0).contains(QStringLiteral("damaged.journal")), qPrintable(seenMessages.at(0)));
    QVERIFY(seenMessages.at(1).contains(QStringLiteral("the older text")));
    QVERIFY(seenMessages.at(2).contains(QStringLiteral("the newer text")));
    QCOMPARE(text(), QStringLiteral("the newer text"));
    // The damaged journal is renamed with ".damaged" appended rather than left to be offered
    // again.
    QVERIFY(QFile::exists(editor->journal->folder() + QStringLiteral("/damaged.journal.damaged")));

    // The restored text goes on in its own journal; saved, it is gone, and
    // the one kept for later is offered at the next start.
    QTest::keyClicks(editor->textEdit, QStringLiteral(" and more"));
    // flush writes the journal now instead of waiting for its own timing.
    editor->journal->flush();
    QStringList setAside;
    // pending lists the journals left in the folder; setAside receives the names it put aside.
    QList<recovery::Journal> pending = recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside);
    // Two are pending: the older one kept for later and the restored text's own journal.
    QCOMPARE(pending.size(), 2);
    QVERIFY(pending.last().html.contains(QStringLiteral("the newer text and more")));
    // Saving the restored text removes its journal; only the one kept for later is left.
    QVERIFY(editor->saveDocumentAs(dir.filePath(QStringLiteral("recovered.html"))));
    editor->journal->flush();
    pending = recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside);
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().id, QStringLiteral("older"));
}

// A transcript's typing reaches a journal within a second; saving removes it, and so does
// discarding at the close question.
void tst_TextEdit::typedTextReachesTheJournal()
{
    // Typing into a recording's transcript: within a second on the disk,
    // with the transcript and the recording named; saved, nothing is left.
    const QString lesson = dir.filePath(QStringLiteral("journalled.mp3"));
    QVERIFY(editor->fileSaveDefault(lesson));
    QTest::keyClicks(editor->textEdit, QStringLiteral("heard "));
    // The first keystroke creates the transcript file, so the journal has an existing base.
    QTRY_VERIFY(QFileInfo::exists(lesson + QStringLiteral(".html"))); // written at the first keystroke
    QTest::keyClicks(editor->textEdit, QStringLiteral("words"));
    QStringList setAside;
    // The journal must appear within 1000 ms without an explicit flush.
    QTRY_COMPARE_WITH_TIMEOUT(recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside).size(), 1, 1000);
    const recovery::Journal journal = recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside).first();
    QCOMPARE(journal.transcript, lesson + QStringLiteral(".html"));
    QCOMPARE(journal.media, lesson);
    // The transcript on disk still matches the size and time recorded in the journal.
    QVERIFY(journal.baseUnchanged());
    QVERIFY(editor->fileSave());
    editor->journal->flush();
    QVERIFY(recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside).isEmpty());

    // Given up at the quit question: gone as well.
    QTest::keyClicks(editor->textEdit, QStringLiteral(" more"));
    editor->journal->flush();
    QCOMPARE(recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside).size(), 1);
    answerNextMessageBox(QMessageBox::Discard);
    // Discard at the close question lets confirmClose return true and drops the journal.
    QVERIFY(editor->confirmClose());
    editor->journal->flush();
    QVERIFY(recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside).isEmpty());
}

// Sentence numbers set on paragraphs survive in the journal's HTML and in the saved transcript;
// out-of-range states in a foreign page read as -1.
void tst_TextEdit::paragraphsKeepTheirSentences()
{
    // The sentence each paragraph was typed for lasts in the recovery
    // journal and in the transcript file; a page from elsewhere with a
    // state of its own gives no sentence.
    const QString lesson = dir.filePath(QStringLiteral("sentences.mp3"));
    QVERIFY(editor->fileSaveDefault(lesson));
    QTest::keyClicks(editor->textEdit, QStringLiteral("first"));
    QTest::keyClick(editor->textEdit, Qt::Key_Return);
    QTest::keyClicks(editor->textEdit, QStringLiteral("second"));
    QTextDocument* document = editor->textEdit->document();
    // The numbers are set directly on the first and last blocks after typing.
    paragraphsentence::set(document->firstBlock(), 4);
    paragraphsentence::set(document->lastBlock(), 7);
    // One more keystroke changes the document, so the journal is rewritten with the numbers in it.
    QTest::keyClick(editor->textEdit, Qt::Key_Period);
    editor->journal->flush();
    QStringList setAside;
    const QVector<recovery::Journal> pending = recovery::RecoveryJournal::pending(editor->journal->folder(), &setAside);
    QCOMPARE(pending.size(), 1);
    QTextDocument restored;
    // Reading the journal's HTML into a new document shows whether the numbers are carried by the
    // HTML.
    restored.setHtml(pending.first().html);
    QCOMPARE(paragraphsentence::of(restored.firstBlock()), 4);
    QCOMPARE(paragraphsentence::of(restored.lastBlock()), 7);
    QVERIFY(editor->fileSave());
    // Reloaded from disk with its recording, the transcript keeps both numbers.
    QVERIFY(editor->loadDocument(lesson + QStringLiteral(".html"), lesson));
    QCOMPARE(editor->textEdit->toPlainText(), QStringLiteral("first\nsecond."));
    QCOMPARE(paragraphsentence::of(editor->textEdit->document()->firstBlock()), 4);
    QCOMPARE(paragraphsentence::of(editor->textEdit->document()->lastBlock()), 7);

    const QString foreign = dir.filePath(QStringLiteral("foreign.html"));
    QFile page(foreign);
    QVERIFY(page.open(QIODevice::WriteOnly));
    // Both paragraphs carry a user state of their own; paragraphsentence::of gives -1 for each.
    page.write("<html><body><p style=\"-qt-user-state:2147483647\">odd</p>"
               "<p style=\"-qt-user-state:-5\">odder</p></body></html>");
    page.close();
    QVERIFY(editor->loadDocument(foreign, QString()));
    QCOMPARE(paragraphsentence::of(editor->textEdit->document()->firstBlock()), -1);
    QCOMPARE(paragraphsentence::of(editor->textEdit->document()->lastBlock()), -1);
}

// A plain file at the journal's folder path makes every journal write fail; the notice is shown
// once and typing goes on.
void tst_TextEdit::journalFailureIsToldOnce()
{
    // A file where the journal's folder should be: nothing can be kept
    // there (even by root). The learner is told once, and types on.
    const QString folder = editor->journal->folder();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    // An empty file takes the folder's place, so the folder cannot be created.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The guard removes the blocking file however the test ends, even through a failed check's
    // early return.
    const auto unblock = qScopeGuard([folder] { QFile::remove(folder); });
    editor->fileNew();
    QTest::keyClicks(editor->textEdit, QStringLiteral("first"));
    editor->journal->flush();
    // The failure is reported through a notice inside the window, not through a message box.
    QTRY_VERIFY(editor->notices->notice(QStringLiteral("journalFailed")));
    QWidget* told = editor->notices->notice(QStringLiteral("journalFailed"));
    QTRY_VERIFY(told->isVisible());
    QCOMPARE(told->window(), editor.get());
    QVERIFY(editor->findChildren<QMessageBox*>().isEmpty());
    const QString said = told->findChild<QLabel*>(QStringLiteral("text"))->text();
    QVERIFY2(said.contains(QDir::toNativeSeparators(folder)), qPrintable(said));
    QTest::keyClicks(editor->textEdit, QStringLiteral(" second"));
    // A second failed write must not add a second notice.
    editor->journal->flush();
    QCoreApplication::processEvents();
    // Exactly one widget named "journalFailed" exists after both failures.
    QCOMPARE(editor->findChildren<QWidget*>(QStringLiteral("journalFailed")).size(), 1);
    QCOMPARE(text(), QStringLiteral("first second"));
}

namespace {

// A desktop's style that asks tool buttons for text beside or under their
// icons (as the GNOME and KDE platform themes may).
class ToolButtonStyle : public QProxyStyle
{
public:
    // Wraps the Fusion style and answers the tool button style hint with the style given here.
    explicit ToolButtonStyle(Qt::ToolButtonStyle asked)
        : QProxyStyle(QStringLiteral("Fusion"))
        , chosen(asked)
    {
    }
    // Only SH_ToolButtonStyle is answered differently; every other hint goes to Fusion.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_ToolButtonStyle)
            return chosen;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    // The tool button style returned for SH_ToolButtonStyle.
    Qt::ToolButtonStyle chosen;
};

} // namespace

// Three widths times three button styles make nine rows.
void tst_TextEdit::everyButtonIsWhole_data()
{
    QTest::addColumn<int>("buttonStyle");
    QTest::addColumn<int>("width");
    for (int width : {440, 700, 900}) {
        QTest::addRow("icons only, %d px", width) << int(Qt::ToolButtonIconOnly) << width;
        QTest::addRow("text beside the icons, %d px", width) << int(Qt::ToolButtonTextBesideIcon) << width;
        QTest::addRow("text under the icons, %d px", width) << int(Qt::ToolButtonTextUnderIcon) << width;
    }
}

// Under each button style and width, no tool bar button is hidden, cut short, outside its bar, or
// behind an overflow arrow.
void tst_TextEdit::everyButtonIsWhole()
{
    // Whichever way the desktop's style shows tool buttons, at any width
    // the editor opens with, every button of its bars is shown whole: none
    // behind a bar's overflow arrow, none with its text cut.
    QFETCH(int, buttonStyle);
    QFETCH(int, width);
    // The style name is kept so the guard can put the application's style back.
    const QString before = QApplication::style()->name();
    // The guard restores the style on every exit, including a failed check.
    const auto restore = qScopeGuard([before] { QApplication::setStyle(before); });
    // QApplication::setStyle takes ownership of the new style.
    QApplication::setStyle(new ToolButtonStyle(Qt::ToolButtonStyle(buttonStyle)));
    // A new editor is built after the style change, so its bars are laid out under it.
    editor = std::make_unique<TextEdit>();
    editor->resize(width, 600);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Collects a description of every problem: a button that is hidden, narrower than its size
    // hint or outside the bar's rectangle, and a bar whose overflow button is visible.
    const auto cut = [this] {
        QStringList found;
        for (QToolBar* bar : editor->findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                QWidget* shown = bar->widgetForAction(action);
                if (!shown || action->isSeparator())
                    continue;
                if (!shown->isVisible() || shown->width() < shown->sizeHint().width()
                    || !bar->rect().contains(shown->geometry()))
                    found << action->iconText();
            }
            // Qt names a tool bar's overflow button "qt_toolbar_ext_button"; it is visible only
            // when the bar cannot show everything.
            if (auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")); more && more->isVisible())
                found << bar->windowTitle() + QStringLiteral(" overflows");
        }
        return found;
    };
    // Waits until the layout settles and the list is empty.
    QTRY_COMPARE(cut(), QStringList());
    // The text still has most of the window.
    QVERIFY2(editor->textEdit->height() > 300, qPrintable(QString::number(editor->textEdit->height())));
}

// Dropped files: a video and a picture are refused; plain text and HTML open.
void tst_TextEdit::droppedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a video") << QByteArray("\0\0\0\x20" "ftypisom\0\0\x02\0isomiso2avc1mp41", 32) << false;
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
    QTest::newRow("plain text") << QByteArray("the dropped words\n") << true;
    QTest::newRow("HTML") << QByteArray("<html><body><p>the dropped words</p></body></html>") << true;
}

// Drops a file on a modified document: a text replaces it after the save question, anything else
// is refused with a box.
void tst_TextEdit::droppedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    const QString dropped = file(QStringLiteral("dropped.any"), content);
    const QString kept = dir.filePath(QStringLiteral("kept.html"));
    editor->fileNew();
    // The document is given a name and then modified, so the save question has a file to name.
    QVERIFY(editor->saveDocumentAs(kept));
    QTest::keyClicks(editor->textEdit, QStringLiteral("unsaved words"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QWidget* target = editor->textEdit->viewport();
    // The drag must be accepted on entering, or no drop would follow.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    // A text replaces the document after the save question; anything else
    // is refused and the document stays.
    answerNextMessageBox(opens ? QMessageBox::Save : QMessageBox::Ok);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    // The box may come up after the drop event returns, hence the wait.
    QTRY_VERIFY(!seenMessage.isEmpty());
    if (opens) {
        QVERIFY2(seenMessage.contains(QStringLiteral("kept.html")), qPrintable(seenMessage));
        QCOMPARE(text().trimmed(), QStringLiteral("the dropped words"));
        QCOMPARE(editor->currentFileName(), dropped);
        // Save was answered, so the typing reached the kept file before the drop replaced the
        // text.
        QVERIFY(contentOf(kept).contains(QStringLiteral("unsaved words")));
    } else {
        QVERIFY2(seenMessage.contains(QStringLiteral("is not a text document")), qPrintable(seenMessage));
        QCOMPARE(text(), QStringLiteral("unsaved words"));
        // A refused drop leaves both the text and the file name as they were.
        QCOMPARE(editor->currentFileName(), kept);
    }
}

// Exports to PDF without the red underline shown on screen, and checks the file with pdftotext and
// pdftoppm run as outside tools.
void tst_TextEdit::pdfExport()
{
    // "Zorblat" is underlined in red on the screen, not on paper.
    editor->textEdit->setHtml(
        QStringLiteral("<h1>Dictation</h1><p>The quick brown fox jumps over the lazy dog. Zorblat zorblat.</p>"));
    // "out" has no suffix, so ".pdf" is added.
    QVERIFY(editor->exportPdf(dir.filePath(QStringLiteral("out"))));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QVERIFY(QFile::exists(pdf));

    QProcess text;
    // The "-" argument makes pdftotext write the text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QByteArray words = text.readAllStandardOutput();
    QVERIFY2(words.contains("quick brown fox"), words.constData());

    QProcess render;
    // pdftoppm renders the page at 40 dpi into a single "page.png".
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                              QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(20000));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // More than 50 dark pixels show that the words are drawn.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(dark > 50, qPrintable(QString::number(dark))); // the words are drawn
    // A pixel counts as red when its red channel exceeds both green and blue by more than 60;
    // there must be none.
    int red = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() - c.green() > 60 && c.red() - c.blue() > 60;
        }
    }
    QCOMPARE(red, 0);

    // A name with a suffix keeps it.
    QVERIFY(editor->exportPdf(dir.filePath(QStringLiteral("out.txt"))));
    QFile named(dir.filePath(QStringLiteral("out.txt")));
    QVERIFY(named.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF-", whatever its name.
    QVERIFY(named.read(5) == "%PDF-");
}

// Rows give a text, a script of dialog answers ("command" or "command:replacement"), the words the
// dialog must show, and the text after the run.
void tst_TextEdit::spellCheckWalk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("presented");
    QTest::addColumn<QString>("after");
    // Splits on spaces and drops empty parts, so list("") is an empty list and "replaceOnce:"
    // stays one step.
    const auto list = [](const char* spaced) {
        return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    QTest::newRow("replace once") << "Teh cat sat." << list("replaceOnce:The") << list("Teh") << "The cat sat.";
    QTest::newRow("ignore once, twice") << "zorb one zorb two" << list("ignoreOnce ignoreOnce") << list("zorb zorb")
                                        << "zorb one zorb two";
    QTest::newRow("ignore all") << "zorb one zorb two" << list("ignoreAll") << list("zorb") << "zorb one zorb two";
    // Every later occurrence too, in the same run.
    QTest::newRow("replace all") << "zorb one zorb two zorb" << list("replaceAll:orb") << list("zorb")
                                 << "orb one orb two orb";
    // The run itself learns the word as well.
    QTest::newRow("add to dictionary") << "blarg one blarg two" << list("add") << list("blarg") << "blarg one blarg two";
    QTest::newRow("cancel") << "zorb one blurf two" << list("cancel") << list("zorb") << "zorb one blurf two";
    QTest::newRow("escape") << "zorb one blurf two" << list("escape") << list("zorb") << "zorb one blurf two";
    // An empty replacement removes the word and leaves both spaces around it.
    QTest::newRow("empty replacement deletes") << "one zorb two" << list("replaceOnce:") << list("zorb") << "one  two";
    // Leading non-letters are not part of the word; digits alone are skipped.
    QTest::newRow("numbers") << "In 1999 we met 42 times." << list("") << list("") << "In 1999 we met 42 times.";
    QTest::newRow("empty document") << "" << list("") << list("") << "";
}

// Runs the spell check with a timer answering its dialogs from the script, then checks the words
// shown, the result and the cursor.
void tst_TextEdit::spellCheckWalk()
{
    QFETCH(QString, text);
    QFETCH(QStringList, script);
    QFETCH(QStringList, presented);
    QFETCH(QString, after);
    editor->textEdit->setPlainText(text);
    QTextCursor mark(editor->textEdit->document());
    // The cursor is put mid-text so the test can check it returns there.
    mark.setPosition(static_cast<int>(text.size() / 2));
    editor->textEdit->setTextCursor(mark);

    QStringList seen;
    bool finished = false;
    // checkSpelling does not return until the run ends, so a 20 ms timer polls for the current
    // modal widget and answers it.
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The finish box is recognised by its text and closed with Ok.
            finished = box->text() == QLatin1String("The spell check has finished.");
            box->button(QMessageBox::Ok)->click();
            return;
        }
        // Any other modal widget, or none, is left for a later tick.
        if (!modal || modal->objectName() != QLatin1String("SpellCheckDialog"))
            return;
        // The unknown word is shown in bold markup, which is stripped before it is recorded.
        seen.append(modal->findChild<QLabel*>(QStringLiteral("lblUnknownWord"))->text().remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")));
        // Once the script runs out, the dialog is cancelled so the run cannot go on for ever.
        const QString step = script.isEmpty() ? QStringLiteral("cancel") : script.takeFirst();
        const QString command = step.section(QLatin1Char(':'), 0, 0);
        // A step with a colon first fills in the replacement, which may be empty.
        if (step.contains(QLatin1Char(':')))
            modal->findChild<QLineEdit*>(QStringLiteral("ledtReplaceWith"))->setText(step.section(QLatin1Char(':'), 1));
        if (command == QLatin1String("escape")) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        const QHash<QString, QString> buttons{{QStringLiteral("replaceOnce"), QStringLiteral("btnReplaceOnce")},
                                              {QStringLiteral("replaceAll"), QStringLiteral("btnReplaceAll")},
                                              {QStringLiteral("ignoreOnce"), QStringLiteral("btnIgnoreOnce")},
                                              {QStringLiteral("ignoreAll"), QStringLiteral("btnIgnoreAll")},
                                              {QStringLiteral("add"), QStringLiteral("btnAddToDict")},
                                              {QStringLiteral("cancel"), QStringLiteral("btnCancel")}};
        // Each command maps to a button found by its object name.
        modal->findChild<QPushButton*>(buttons.value(command))->click();
    });
    driver.start(20);
    editor->checkSpelling();
    driver.stop();

    QCOMPARE(seen, presented);
    // No real scripted step may be left unused.
    QVERIFY(script.isEmpty() || script == QStringList{QString()});
    QCOMPARE(editor->textEdit->toPlainText(), after);
    QVERIFY(finished);
    // No spelling highlights remain after the run.
    QVERIFY(editor->textEdit->extraSelections().isEmpty());
    // The cursor is restored only when the text was not changed.
    if (text == after)
        QCOMPARE(editor->textEdit->textCursor().position(), static_cast<int>(text.size() / 2)); // restored
    // initTestCase removed the word list, so "blarg" there comes from this run; the shared speller
    // must accept it at once.
    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("add to dictionary")) {
        QFile user(dictionarychoice::userWordList());
        QVERIFY(user.open(QIODevice::ReadOnly));
        QVERIFY(user.readAll().contains("blarg\n"));
        QVERIFY(SpellCheckedTextEdit::sharedSpeller->spell(QStringLiteral("blarg")));
    }
}

LENMOSS_TEST_MAIN(tst_TextEdit)
#include "tst_textedit.moc"
