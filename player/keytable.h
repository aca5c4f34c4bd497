#ifndef KEYTABLE_H
#define KEYTABLE_H

#include "command.h"

#include <QVector>

#include <optional>

// The player's keys in one table: which key, where it works (in the player
// only, or also while typing in the editor, which passes on the keys its
// text leaves alone) and which command it gives. The window runs the
// commands; the help's table of keys is checked against this one. The
// learner may give any binding another key (the preferences' key editor):
// the table in use is theirs, kept in the settings. GUI thread only.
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

// The program's keys, as it comes.
const QVector<Binding>& defaults();
// The keys in use: the defaults, with the keys the learner chose in their
// place (kept in the settings, group "keys"; a binding given no key is
// left out). Read from the settings at the first call and after reload().
const QVector<Binding>& bindings();
void reload();

// The learner's keys, binding for binding of defaults() (0: none): what
// a preferences dialog edits before it saves them. Read with bindings().
QVector<int> chosenKeys();
// The settings' name of binding `index` of defaults(): its command's name
// and which of that command's bindings it is ("PlayPause.2"); the help's
// table names its rows' bindings so.
QString bindingName(int index);
// Why `key` cannot be binding `index` of defaults() among `keys` (as
// chosenKeys() gives them): `clash` is the binding that has it already, or
// -1 where the key is one the editor's text needs (a letter, Tab, Ctrl+B …)
// and the binding works from the editor too. Null: it can.
struct Refusal {
    int clash = -1;
};
std::optional<Refusal> refusal(const QVector<int>& keys, int index, int key);
// Kept in the settings and in use; the defaults' own keys are kept as no
// choice at all, so that a later version's defaults apply to them.
void save(const QVector<int>& keys);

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
