// The player's menus: every command with its key, from the right-click menu
// (also F10, Shift+F10 and the Menu key) and from the editor's Player menu.
// The keys shown are the key table's; an entry runs the same command as
// its key.

#include "playerwindow.h"

#include "buttonstrip.h"
#include "controlzones.h"
#include "media.h"
#include "textedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

using keytable::Command;
using Zone = controlzones::Command;

} // namespace

QString PlayerWindow::stripName(controlzones::Command control) const
{
    // An entry for what a button of the strip does is named as the button.
    return buttonStrip->controlName(control);
}

QAction* PlayerWindow::addCommand(QMenu& menu, const QString& text, Command command, bool fromEditor)
{
    QAction* action = menu.addAction(text, this, [this, command] { runCommand(command); });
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
    const bool loaded = media != nullptr;
    addCommand(menu, tr("Play / Stop"), Command::PlayStop, fromEditor)->setEnabled(loaded);
    menu.addAction(stripName(Zone::Stop), this, &PlayerWindow::on_actionStop)->setEnabled(loaded);
    addCommand(menu, stripName(Zone::Backward), Command::Back30, fromEditor)->setEnabled(loaded);
    addCommand(menu, stripName(Zone::Forward), Command::Forward30, fromEditor)->setEnabled(loaded);
    addCommand(menu, tr("From the Beginning, Without Marks"), Command::FromBeginning, fromEditor)->setEnabled(loaded);
    menu.addSeparator();
    addCommand(menu, tr("Slower"), Command::Slower, fromEditor);
    addCommand(menu, tr("Faster"), Command::Faster, fromEditor);
    addCommand(menu, tr("Normal Speed"), Command::NormalSpeed, fromEditor);
    menu.addSeparator();
    addCommand(menu, tr("Louder"), Command::VolumeUp, fromEditor);
    addCommand(menu, tr("Quieter"), Command::VolumeDown, fromEditor);
    QAction* silence = addCommand(menu, stripName(Zone::Mute), Command::Mute, fromEditor);
    silence->setCheckable(true);
    silence->setChecked(buttonStrip->isMuted());
}

void PlayerWindow::fillMarksMenu(QMenu& menu, bool fromEditor)
{
    menu.setEnabled(media != nullptr);
    addCommand(menu, stripName(Zone::MarkIn), Command::MarkInHere, fromEditor);
    addCommand(menu, stripName(Zone::MarkOut), Command::MarkOutHere, fromEditor);
    menu.addSeparator();
    addCommand(menu, stripName(Zone::StartSharpL), Command::MarkInEarlier, fromEditor);
    addCommand(menu, stripName(Zone::StartSharpR), Command::MarkInLater, fromEditor);
    addCommand(menu, stripName(Zone::EndSharpL), Command::MarkOutEarlier, fromEditor);
    addCommand(menu, stripName(Zone::EndSharpR), Command::MarkOutLater, fromEditor);
    menu.addSeparator();
    addCommand(menu, stripName(Zone::ResetMarkIn), Command::LoopToMarkIn, fromEditor);
    addCommand(menu, stripName(Zone::ResetMarkOut), Command::LoopFromMarkOut, fromEditor);
    menu.addAction(stripName(Zone::ResetMark), this, &PlayerWindow::on_actionMarkReset);
}

void PlayerWindow::fillMenu(QMenu& menu)
{
    menu.addAction(actionOpen);
    addRecentMenu(menu);
    menu.addSeparator();
    fillPlaybackMenu(*menu.addMenu(tr("Playback")), false);
    QMenu* marks = menu.addMenu(tr("Loop"));
    fillMarksMenu(*marks, false);
    addDrillMenu(menu);
    menu.addSeparator();
    menu.addAction(actionFullscreen);
    menu.addAction(actionKeepAspectRatio);
    addWaveformAction(menu);
    addCommand(menu, tr("Type in the Editor"), Command::OtherWindow, false);
    menu.addSeparator();
    menu.addAction(actionHelp);
    menu.addSeparator();
    menu.addAction(actionQuit);
}

void PlayerWindow::fillEditorPlayerMenu(QMenu& menu)
{
    menu.clear();
    fillPlaybackMenu(menu, true);
    menu.addSeparator();
    fillMarksMenu(*menu.addMenu(tr("Loop")), true);
    addDrillMenu(menu);
    menu.addSeparator();
    QAction* back = menu.addAction(tr("Show the Player"), this, &PlayerWindow::bringToFront);
    showKey(back, Command::OtherWindow, true);
}

void PlayerWindow::contextMenuEvent(QContextMenuEvent* event)
{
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
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    contextMenuEvent(&event);
}
