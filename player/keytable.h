#ifndef KEYTABLE_H
#define KEYTABLE_H

#include "command.h"

#include <QVector>

#include <optional>

// The player's keys in one table: which key, where it works (in the player
// only, or also while typing in the editor, which passes on the keys its
// text leaves alone) and which command it gives. The window runs the
// commands; the help's table of keys is checked against this one.
namespace keytable {

using Command = practice::Command;

enum class Scope {
    Player,          // the player's window has the keyboard
    PlayerAndEditor, // also passed on by the editor
};

struct Binding {
    int key; // Qt::Key | Qt::KeyboardModifiers
    Scope scope;
    Command command;
};

const QVector<Binding>& bindings();

// The command of `key` (with its modifiers) pressed in the player, or
// passed on by the editor (`fromEditor`); none when the key is not ours
// there.
std::optional<Command> commandFor(int key, bool fromEditor);

// The key a menu shows for `command` in the player (one of the player's
// own before one it shares with the editor: Space before F5), or from the
// editor; 0 when it has none there.
int keyFor(Command command, bool fromEditor);

} // namespace keytable

#endif // KEYTABLE_H
