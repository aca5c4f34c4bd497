// The preferences through the real window: the practice settings applied
// and kept over a restart, and the key editor (a clash refused, a change
// kept over a restart, the defaults restored, the help showing the
// learner's key).

#include "buttonstrip.h"
#include "controlzones.h"
#include "helppage.h"
#include "keytable.h"
#include "lessoncontroller.h"
#include "playerwindow.h"
#include "preferencesdialog.h"
#include "sentencedrill.h"
#include "testmain.h"
#include "textedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

using practice::Command;

// Drives the preferences through a real PlayerWindow; init clears the settings and makes a fresh
// window for each test, and cleanup removes the window and clears the settings again, so no test
// sees another's keys or choices.
class tst_Preferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensByItsKey();
    void practiceChoicesApplyAndStay();
    void keyEditor_data();
    void keyEditor();
    void defaultsRestored();
    void everyDefaultKeyIsAllowed();

private:
    void startProgram();
    // The dialog the window opened (Ctrl+, pressed in `where`).
    PreferencesDialog* openPreferences(QWidget* where);
    // The row of `command`'s `nth` binding (1: its first).
    static int rowOf(Command command, int nth = 1);

    // Owned here so a test can destroy it and call startProgram again to stand for a restart, with
    // the settings left as saved.
    std::unique_ptr<PlayerWindow> window;
};

void tst_Preferences::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    // The tests build paths from LENMOSS_PROGRAM_DIR and compare help pages against it.
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    // Standard locations then resolve to Qt's test directories instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Preferences::init()
{
    QSettings().clear(); // the program's own keys and choices
    // Reloaded after the clear so the key table drops what an earlier test saved before the new
    // window reads it.
    keytable::reload();
    startProgram();
}

void tst_Preferences::cleanup()
{
    // The window goes first; the settings and key table are then reset as in init.
    window.reset();
    QSettings().clear();
    keytable::reload();
}

void tst_Preferences::startProgram()
{
    // A QVERIFY failing here returns from this helper only; the caller goes on, so the window must
    // be exposed before a test touches it.
    window = std::make_unique<PlayerWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

PreferencesDialog* tst_Preferences::openPreferences(QWidget* where)
{
    where->activateWindow();
    // A shortcut reaches only an active window, so the key is not sent until `where`'s window is
    // active; nullptr lets the caller's QVERIFY report it.
    if (!QTest::qWaitForWindowActive(where->window()))
        return nullptr;
    QTest::keyClick(where, Qt::Key_Comma, Qt::ControlModifier);
    PreferencesDialog* dialog = nullptr;
    // The dialog is looked up under the player window even when `where` is the editor, polling for
    // up to 5000 ms until it exists and is visible.
    const bool shown = QTest::qWaitFor([&] {
        dialog = window->findChild<PreferencesDialog*>();
        return dialog && dialog->isVisible();
    }, 5000);
    return shown ? dialog : nullptr;
}

int tst_Preferences::rowOf(Command command, int nth)
{
    // Rows are counted in keytable::defaults(), the same order as the dialog's key table, so the
    // index is used there as a table row.
    const QVector<keytable::Binding>& table = keytable::defaults();
    for (int i = 0; i < table.size(); ++i) {
        // nth counts down on each match: with nth 2 the first match leaves 1 and the second
        // reaches 0 and returns its row; fewer matches give -1.
        if (table[i].command == command && --nth == 0)
            return i;
    }
    return -1;
}

void tst_Preferences::opensByItsKey()
{
    // Ctrl+, in the player and in the editor's text; the menus name it
    // with its key.
    PreferencesDialog* dialog = openPreferences(window.get());
    QVERIFY2(dialog, "Ctrl+, in the player opened no preferences");
    dialog->reject();
    // Waiting for the child to disappear shows the dialog is destroyed after closing, not just
    // hidden, so the next findChild cannot find a stale one.
    QTRY_VERIFY(!window->findChild<PreferencesDialog*>());
    QCOMPARE(window->actionPreferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

    window->toggleEditor();
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
    window->editor->textArea()->setFocus();
    const QString text = window->editor->textArea()->toPlainText();
    dialog = openPreferences(window->editor->textArea());
    QVERIFY2(dialog, "Ctrl+, in the editor opened no preferences");
    // An unchanged text shows the shortcut took the key before the text area could type it.
    QCOMPARE(window->editor->textArea()->toPlainText(), text); // no comma typed
    dialog->reject();
}

void tst_Preferences::practiceChoicesApplyAndStay()
{
    PreferencesDialog* dialog = openPreferences(window.get());
    QVERIFY(dialog);
    dialog->jump->setValue(5);
    dialog->speed->setValue(0.8);
    dialog->repeats->setCurrentIndex(dialog->repeats->findData(3));
    dialog->pause->setCurrentIndex(dialog->pause->findData(int(drill::SentenceDrill::Pause::Fixed)));
    dialog->pauseSeconds->setValue(2.5);
    // Index 1 is checked below as drill.advance being on.
    dialog->advance->setCurrentIndex(1);
    dialog->volume->setValue(30);
    dialog->reviewBelow->setValue(75);
    dialog->reviewHints->setChecked(false);
    // Accept applies and stores all the choices; the lambda below checks them in the live lesson,
    // drill, button strip and review choice.
    dialog->accept();

    // A QVERIFY2 inside the lambda returns from the lambda only, so each call is followed by a
    // currentTestFailed check.
    const auto applied = [this](const char* when) {
        const QString at = QString::fromLatin1(when);
        QVERIFY2(window->lesson->jumpSeconds() == 5, qPrintable(at));
        // The jump of 5 seconds renames the Back30 control to "Back 5 Seconds".
        QVERIFY2(window->buttonStrip->controlName(controlzones::Control::Back30) == QStringLiteral("Back 5 Seconds"),
                 qPrintable(at + window->buttonStrip->controlName(controlzones::Control::Back30)));
        QVERIFY2(qAbs(window->lesson->speed() - 0.8) < 1e-6, qPrintable(at));
        const drill::SentenceDrill::Settings drill = window->lesson->drill()->settings();
        QVERIFY2(drill.repeats == 3 && drill.pause == drill::SentenceDrill::Pause::Fixed
                     && qAbs(drill.pauseSeconds - 2.5) < 1e-6 && drill.advance,
                 qPrintable(at));
        // The volume slider's 30 is read back as 0.3, within 0.02.
        QVERIFY2(qAbs(window->buttonStrip->volume() - 0.3) < 0.02,
                 qPrintable(at + QString::number(window->buttonStrip->volume())));
        QVERIFY2(qAbs(window->lesson->volume() - 0.3) < 0.02, qPrintable(at + QString::number(window->lesson->volume())));
        QVERIFY2(review::choice().belowScore == 75 && !review::choice().withHints, qPrintable(at));
    };
    applied("at once: ");
    if (QTest::currentTestFailed())
        return;
    // The settings are left as saved, so the new window must read the choices back from them.
    window.reset();
    startProgram();
    applied("after a restart: ");
    if (QTest::currentTestFailed())
        return;

    // Cancelled, nothing changes.
    dialog = openPreferences(window.get());
    QVERIFY(dialog);
    dialog->jump->setValue(60);
    dialog->volume->setValue(90);
    dialog->reviewBelow->setValue(100);
    // After Cancel, the values from the first round must still hold, proving none of these three
    // were applied or stored.
    dialog->reject();
    applied("after Cancel: ");
}

void tst_Preferences::keyEditor_data()
{
    QTest::addColumn<int>("row");
    // The key code and its modifiers are packed in one int, as QKeySequence takes them, e.g.
    // Ctrl+B is ControlModifier | Key_B.
    QTest::addColumn<int>("key");       // pressed in the row, with its modifiers
    QTest::addColumn<bool>("taken");
    // Any message contains an empty string, so the media key row leaves the message unchecked.
    QTest::addColumn<QString>("said");  // in the dialog's word about it
    const int ctrl = int(Qt::ControlModifier);
    const int alt = int(Qt::AltModifier);
    // rowOf gives each command's first binding; a command missing from the defaults gives -1,
    // caught by keyEditor's row check.
    QTest::newRow("a clash refused") << rowOf(Command::NextSentence) << int(Qt::Key_F5) << false
                                     << QStringLiteral("Play / Pause");
    QTest::newRow("another command's second key refused") << rowOf(Command::Back30) << int(Qt::Key_Space) << false
                                                          << QStringLiteral("Play / Pause");
    QTest::newRow("a letter refused where the editor passes keys on") << rowOf(Command::NextSentence)
                                                                       << int(Qt::Key_N) << false
                                                                       << QStringLiteral("typing");
    QTest::newRow("the editor's Ctrl+B refused for a shared key") << rowOf(Command::Faster) << (ctrl | Qt::Key_B)
                                                                  << false << QStringLiteral("typing");
    QTest::newRow("a letter for a key of the player alone") << rowOf(Command::Back30) << int(Qt::Key_J) << true
                                                            << QStringLiteral("J");
    QTest::newRow("a foot pedal's F13") << rowOf(Command::NextSentence) << int(Qt::Key_F13) << true
                                        << QStringLiteral("F13");
    QTest::newRow("Alt with a letter from the editor too") << rowOf(Command::SentenceAgain) << (alt | Qt::Key_R)
                                                           << true << QStringLiteral("Alt+R");
    QTest::newRow("a pedal sending a media key") << rowOf(Command::PlayPause) << int(Qt::Key_MediaTogglePlayPause)
                                                 << true << QString();
}

void tst_Preferences::keyEditor()
{
    // The key pressed in the row after Change Key: refused with a word in
    // the dialog (the table as it was), or taken; taken and accepted, the
    // key gives the command, the menus and the help show it, and it is
    // kept over a restart.
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(bool, taken);
    QFETCH(QString, said);
    QVERIFY(row >= 0);
    const keytable::Binding binding = keytable::defaults()[row];
    PreferencesDialog* dialog = openPreferences(window.get());
    QVERIFY(dialog);
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("keyTable"));
    QVERIFY(table);
    table->setCurrentCell(row, 0);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return); // Change Key
    // Return starts Change Key, and waiting holds the row now taking a key.
    QCOMPARE(dialog->waiting, row);
    // As the window system gives a key: its shortcut override, then the
    // press (QTest cannot type a media key).
    const auto bare = Qt::Key(key & ~int(Qt::KeyboardModifierMask));
    // The packed int is split back, e.g. Alt|Key_R gives Key_R with AltModifier.
    const auto modifiers = Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask));
    // ShortcutOverride comes first so the dialog can claim the key before any shortcut of the
    // window acts on it.
    for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, bare, modifiers);
        QApplication::sendEvent(table, &event);
    }
    QVERIFY(dialog->isVisible()); // no key of the dialog's own was taken
    QVERIFY2(dialog->keyMessage().contains(said), qPrintable(dialog->keyMessage()));
    // A refused key leaves the row's default; a taken one replaces it, in the chosen keys and in
    // column 2 alike.
    QCOMPARE(dialog->chosen().keys[row], taken ? key : binding.key);
    QCOMPARE(table->item(row, 2)->text(), QKeySequence(taken ? key : binding.key).toString(QKeySequence::NativeText));
    dialog->accept();
    QTRY_VERIFY(!window->findChild<PreferencesDialog*>());

    // Only commands of the shared scope answer keys while typing in the editor.
    const bool fromEditor = binding.scope == keytable::Scope::PlayerAndEditor;
    // Read after accept: for a refused key, e.g. F5, this is Play / Pause, and the key must keep
    // giving it after the restart.
    const std::optional<Command> before = keytable::commandFor(key, false); // refused: what it gives
    const auto inUse = [&](const char* when) {
        const QString at = QString::fromLatin1(when);
        if (!taken) {
            QVERIFY2(keytable::commandFor(binding.key, false) == binding.command, qPrintable(at));
            QVERIFY2(keytable::commandFor(key, false) == before, qPrintable(at));
            // With the keys left as they were, pageFor returns the program's own page unchanged.
            QCOMPARE(helppage::pageFor(QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html")),
                     QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html"));
            return;
        }
        QVERIFY2(keytable::commandFor(key, false) == binding.command, qPrintable(at));
        // The new key works from the editor only when the command's scope is shared; in the player
        // it always works.
        QVERIFY2(keytable::commandFor(key, true) == (fromEditor ? std::optional(binding.command) : std::nullopt),
                 qPrintable(at));
        // The replaced default must give nothing, so the row's old key is truly gone.
        QVERIFY2(!keytable::commandFor(binding.key, false), qPrintable(at + QStringLiteral("the old key still works")));
        // The menus show the key (a command with a key of the player's
        // own and a shared one shows the player's).
        const int shownKey = keytable::keyFor(binding.command, false);
        // Play / Pause has another binding, so the key its menus show need not be the one just
        // set.
        if (binding.command != Command::PlayPause)
            QVERIFY2(shownKey == key, qPrintable(at));
        QMenu menu;
        // Both menus are built into one QMenu and walked down every submenu, collecting the
        // shortcut of each action whose text is the command's.
        window->fillPlaybackMenu(menu, false);
        window->addDrillMenu(menu, false);
        QStringList found;
        const std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                if (action->menu())
                    walk(action->menu());
                else if (action->text() == window->commandText(binding.command))
                    found << action->shortcut().toString();
            }
        };
        walk(&menu);
        // Exactly one such action must be found, and its shortcut must be the key keyFor reports.
        QVERIFY2(found == QStringList{QKeySequence(shownKey).toString()},
                 qPrintable(at + found.join(QLatin1Char(','))));
        // The help shows it in the command's row.
        const QString page = helppage::pageFor(QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html"));
        // A changed key makes pageFor return a different, generated page.
        QVERIFY2(page != QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html"), qPrintable(at));
        QFile file(page);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(at + page));
        const QString html = QString::fromUtf8(file.readAll());
        const QString name = QString::fromLatin1(practice::commandName(binding.command));
        // The row's place among its command's bindings, e.g. the row just after the command's
        // first gives 2, matching the "Name.2" tag in the page.
        const int nth = row - rowOf(binding.command) + 1;
        // The tag must stand as a whole word in the row's data-keys attribute, so a "Name.1"
        // search cannot match "Name.10".
        const qsizetype rowAt = html.indexOf(
            QRegularExpression(QStringLiteral("<tr data-keys=\"[^\"]*\\b%1\\.%2\\b").arg(name).arg(nth)));
        QVERIFY2(rowAt > 0, qPrintable(at + name));
        // The cell runs from the row's start to its first </td>, so only the key column is
        // searched.
        const QString cell = html.mid(rowAt, html.indexOf(QLatin1String("</td>"), rowAt) - rowAt);
        QVERIFY2(cell.contains(helppage::keyHtml(key)), qPrintable(at + cell));
        QVERIFY2(!cell.contains(helppage::keyHtml(binding.key)), qPrintable(at + cell));
        QVERIFY2(html.contains(QStringLiteral("<base href=\"file://")), qPrintable(at));
    };
    inUse("at once: ");
    if (QTest::currentTestFailed())
        return;
    // Pressed while typing, a key that works from the editor reaches the
    // player and types nothing.
    if (taken && fromEditor && key != Qt::Key_MediaTogglePlayPause) {
        window->toggleEditor();
        QVERIFY(QTest::qWaitForWindowExposed(window->editor));
        QTextEdit* text = window->editor->textArea();
        text->setFocus();
        const QString typed = text->toPlainText();
        // The key must come out as one keyDelegate signal carrying the full packed key, with the
        // text left as it was.
        QSignalSpy passed(window->editor, &TextEdit::keyDelegate);
        QTest::keyClick(text, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                        Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
        QCOMPARE(passed.count(), 1);
        QCOMPARE(passed.first().first().toInt(), key);
        QCOMPARE(text->toPlainText(), typed);
    }
    window.reset();
    // Reloaded between the windows so the key table comes from the saved settings, not from what
    // stayed in memory.
    keytable::reload();
    startProgram();
    inUse("after a restart: ");
}

void tst_Preferences::defaultsRestored()
{
    // Keys changed, then Restore Defaults: the program's own keys, nothing
    // of the learner's left in the settings, the help the program's page.
    QVector<int> keys = keytable::chosenKeys();
    // F13 is given to NextSentence and 0, no key, to Back30; save stores them as the learner's.
    keys[rowOf(Command::NextSentence)] = Qt::Key_F13;
    keys[rowOf(Command::Back30)] = 0;
    keytable::save(keys);
    QCOMPARE(keytable::commandFor(Qt::Key_F13, true), std::optional(Command::NextSentence));
    // Left, Back30's default as checked below, now gives nothing.
    QVERIFY(!keytable::commandFor(Qt::Key_Left, false));

    PreferencesDialog* dialog = openPreferences(window.get());
    QVERIFY(dialog);
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("keyTable"));
    // A row with no key shows a dash in its key column.
    QCOMPARE(table->item(rowOf(Command::Back30), 2)->text(), QStringLiteral("—"));
    // Restore Defaults only fills the table; accept is what stores and applies it.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("restoreDefaults")), Qt::LeftButton);
    dialog->accept();
    QVector<int> defaults;
    for (const keytable::Binding& binding : keytable::defaults())
        defaults << binding.key;
    QCOMPARE(keytable::chosenKeys(), defaults);
    // Restoring removes the whole keys group rather than writing the defaults into it.
    QVERIFY(QSettings().childGroups().contains(QStringLiteral("keys")) == false);
    QCOMPARE(keytable::commandFor(Qt::Key_Left, false), std::optional(Command::Back30));
    QVERIFY(!keytable::commandFor(Qt::Key_F13, true));
    const QString page = QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html");
    QCOMPARE(helppage::pageFor(page), page);
}

void tst_Preferences::everyDefaultKeyIsAllowed()
{
    // The program's own keys pass its own rules, and settings written by
    // hand with a clash or a key the editor needs fall back to defaults.
    QVector<int> defaults;
    for (const keytable::Binding& binding : keytable::defaults())
        defaults << binding.key;
    for (int i = 0; i < defaults.size(); ++i)
        QVERIFY2(!keytable::refusal(defaults, i, defaults[i]), qPrintable(QKeySequence(defaults[i]).toString()));
    QSettings settings;
    // Three bad entries by hand: a clash, a letter typed in the editor and text that names no key;
    // after reload the chosen keys must equal the defaults.
    settings.setValue(QStringLiteral("keys/NextSentence.1"), QStringLiteral("F5"));  // Play / Pause's
    settings.setValue(QStringLiteral("keys/Faster.1"), QStringLiteral("A"));         // typed in the editor
    settings.setValue(QStringLiteral("keys/Back30.1"), QStringLiteral("no key at all"));
    settings.sync();
    keytable::reload();
    QCOMPARE(keytable::chosenKeys(), defaults);
}

// The moc output is included here because the Q_OBJECT class is declared in this .cpp file.
LENMOSS_TEST_MAIN(tst_Preferences)
#include "tst_preferences.moc"
