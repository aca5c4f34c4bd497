// The player's menus: every command with its key, from the right-click menu
// (also F10, Shift+F10 and the Menu key) and from the editor's Player menu.
// The keys shown are the key table's; an entry runs the same command as
// its key.

#include "playerwindow.h"

#include "buttonstrip.h"
#include "controlzones.h"
#include "keytable.h"
#include "media.h"
#include "reviewround.h"
#include "textedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>

namespace {

using practice::Command;
using controlzones::Control;

} // namespace

// A command's entry text comes from the first strip control, in tab order, that runs it; failing
// that, from the switch below.
QString PlayerWindow::commandText(Command command) const
{
    // A command the strip has a button for is named as the button (but
    // play, whose button is named for what it does now).
    for (Control control : controlzones::tabOrder()) {
        if (command != Command::PlayPause && controlzones::commandOf(control) == command)
            return buttonStrip->controlName(control);
    }
    switch (command) {
    case Command::PlayPause: return tr("Play / Pause");
    case Command::Play: return tr("Play");
    case Command::Pause: return tr("Pause");
    case Command::FromBeginning: return tr("From the Beginning, Without Marks");
    case Command::Slower: return tr("Slower");
    case Command::Faster: return tr("Faster");
    case Command::NormalSpeed: return tr("Normal Speed");
    case Command::NextSentence: return tr("Next Sentence");
    case Command::PreviousSentence: return tr("Previous Sentence");
    case Command::SentenceAgain: return tr("Sentence Again");
    case Command::ShowAnswer: return tr("Show the Answer");
    case Command::VolumeUp: return tr("Louder");
    case Command::VolumeDown: return tr("Quieter");
    case Command::Open: return tr("Open…");
    case Command::Quit: return tr("Quit");
    case Command::Help: return tr("Help");
    case Command::FullScreen: return tr("Full Screen");
    case Command::LeaveFullScreen: return tr("Leave Full Screen");
    case Command::ShowMenu: return tr("Menu");
    case Command::OtherWindow: return tr("Type in the Editor");
    case Command::Preferences: return tr("Preferences");
    case Command::Review: return tr("Review");
    case Command::Progress: return tr("Progress");
    // Reached by commands no strip control maps and the switch does not name; they fall back to
    // the command's own name.
    default: return QString::fromLatin1(practice::commandName(command)); // a button's, above
    }
}

// The entry runs runCommand, the same path as its key. The action is returned so callers can
// disable, check or rename it.
QAction* PlayerWindow::addCommand(QMenu& menu, Command command, bool fromEditor)
{
    QAction* action = menu.addAction(commandText(command), this, [this, command] { runCommand(command); });
    showKey(action, command, fromEditor);
    return action;
}

void PlayerWindow::showKey(QAction* action, Command command, bool fromEditor)
{
    // Shown beside the entry; the key itself is the window's (keyPressEvent)
    // and the editor's, so the action takes it only while its menu is open.
    if (const int key = keytable::keyFor(command, fromEditor)) {
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

void PlayerWindow::fillPlaybackMenu(QMenu& menu, bool fromEditor)
{
    // Without a recording these five are disabled; speed and volume entries stay enabled.
    const bool loaded = media != nullptr;
    for (Command command : {Command::PlayPause, Command::CloseRecording, Command::Back30, Command::Forward30,
                            Command::FromBeginning})
        addCommand(menu, command, fromEditor)->setEnabled(loaded);
    menu.addSeparator();
    for (Command command : {Command::Slower, Command::Faster, Command::NormalSpeed})
        addCommand(menu, command, fromEditor);
    menu.addSeparator();
    addCommand(menu, Command::VolumeUp, fromEditor);
    addCommand(menu, Command::VolumeDown, fromEditor);
    QAction* silence = addCommand(menu, Command::Mute, fromEditor);
    silence->setCheckable(true);
    // The check mirrors the strip's mute state when the menu is built, not later changes.
    silence->setChecked(buttonStrip->isMuted());
}

void PlayerWindow::fillMarksMenu(QMenu& menu, bool fromEditor)
{
    // The whole Loop submenu is disabled without a recording.
    menu.setEnabled(media != nullptr);
    addCommand(menu, Command::MarkInHere, fromEditor);
    addCommand(menu, Command::MarkOutHere, fromEditor);
    menu.addSeparator();
    for (Command command :
         {Command::MarkInEarlier, Command::MarkInLater, Command::MarkOutEarlier, Command::MarkOutLater})
        addCommand(menu, command, fromEditor);
    menu.addSeparator();
    for (Command command : {Command::LoopToMarkIn, Command::LoopFromMarkOut, Command::ClearMarks})
        addCommand(menu, command, fromEditor);
}

// The player's own menu: every entry passes fromEditor false, so the keys shown are the player
// window's.
void PlayerWindow::fillMenu(QMenu& menu)
{
    menu.addAction(actionOpen);
    addRecentMenu(menu);
    menu.addSeparator();
    fillPlaybackMenu(*menu.addMenu(tr("Playback")), false);
    QMenu* marks = menu.addMenu(tr("Loop"));
    fillMarksMenu(*marks, false);
    addDrillMenu(menu, false);
    addReviewEntries(menu, false);
    menu.addSeparator();
    menu.addAction(actionFullscreen);
    menu.addAction(actionKeepAspectRatio);
    addWaveformAction(menu);
    addCommand(menu, Command::OtherWindow, false);
    menu.addSeparator();
    menu.addAction(actionPreferences);
    menu.addAction(actionHelp);
    menu.addSeparator();
    menu.addAction(actionQuit);
}

void PlayerWindow::fillEditorPlayerMenu(QMenu& menu)
{
    // Cleared first, because the editor's Player menu is filled again on each call and entries
    // would otherwise pile up.
    menu.clear();
    fillPlaybackMenu(menu, true);
    menu.addSeparator();
    fillMarksMenu(*menu.addMenu(tr("Loop")), true);
    addDrillMenu(menu, true);
    addReviewEntries(menu, true);
    menu.addSeparator();
    QAction* back = menu.addAction(tr("Show the Player"), this, &PlayerWindow::bringToFront);
    // From the editor, the key shown for returning to the player is the one bound to OtherWindow.
    showKey(back, Command::OtherWindow, true);
    menu.addAction(mapDock->toggleViewAction());
    menu.addSeparator();
    addCommand(menu, Command::Preferences, true)->setText(tr("Preferences…"));
}

void PlayerWindow::addReviewEntries(QMenu& menu, bool fromEditor)
{
    QAction* reviewing = addCommand(menu, Command::Review, fromEditor);
    reviewing->setText(reviewText());
    reviewing->setObjectName(QStringLiteral("review"));
    // Enabled while a review round runs or any review is due.
    reviewing->setEnabled(reviewRound->isActive() || reviewsDue() > 0);
    addCommand(menu, Command::Progress, fromEditor)->setText(tr("Progress…"));
}

void PlayerWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu lives on the stack; exec blocks until it closes, and every action is destroyed with
    // it.
    QMenu menu;
    fillMenu(menu);
    // Opened from the keyboard (the Menu key): below the strip's left end.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? buttonStrip->mapToGlobal(QPoint(0, buttonStrip->height()))
                          : event->globalPos();
    menu.exec(at);
}

void PlayerWindow::showMenuFromKeyboard()
{
    // The zero positions are never used: with the Keyboard reason, contextMenuEvent places the
    // menu under the strip.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    contextMenuEvent(&event);
}
