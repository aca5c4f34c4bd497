/*
 * Keeps the player's default key table, the learner's replacements read from QSettings group
 * "keys", and the checks a key must pass. reload() reads and corrects the stored keys into two
 * function-local statics: chosen(), index-aligned with defaults(), and inUse(), holding only the
 * bindings that have a key. chosenKeys() and bindings() call reload() on first use through
 * `loaded`. save() writes only the keys that differ from the defaults and reloads. commandFor and
 * keyFor search inUse().
 */
#include "keytable.h"

#include <QKeySequence>
#include <QSettings>

namespace keytable {

namespace {

const QString group = QStringLiteral("keys");

// The settings' name of binding `index` of defaults(): its command's
// name and which of that command's bindings it is ("PlayPause.2").
QString nameOf(int index)
{
    // nth counts the earlier bindings of the same command, starting at 1: Space (index 9) is
    // PlayPause.2 after F5 (index 4), and Key_Menu is ShowMenu.3. Reordering defaults() therefore
    // renames settings.
    const QVector<Binding>& table = defaults();
    int nth = 1;
    for (int i = 0; i < index; ++i)
        nth += table[i].command == table[index].command;
    return QString::fromLatin1(practice::commandName(table[index].command)) + QLatin1Char('.')
           + QString::number(nth);
}

// The keys the editor's text takes for itself: a binding that works from
// the editor cannot have them (typing would give the command instead).
bool editorNeeds(int key)
{
    const int modifiers = key & int(Qt::KeyboardModifierMask);
    const int bare = key & ~int(Qt::KeyboardModifierMask);
    const int ctrl = int(Qt::ControlModifier);
    // Typing means no modifier other than Shift.
    const bool typing = (modifiers & ~int(Qt::ShiftModifier)) == 0;
    // Key_Space to Key_ydiaeresis spans Qt's printable Latin-1 key codes; Home to PageDown also
    // spans the arrow keys.
    if (typing && ((bare >= Qt::Key_Space && bare <= Qt::Key_ydiaeresis) || bare == Qt::Key_Tab
                   || bare == Qt::Key_Backtab || bare == Qt::Key_Return || bare == Qt::Key_Enter
                   || bare == Qt::Key_Backspace || bare == Qt::Key_Delete || bare == Qt::Key_Insert
                   || (bare >= Qt::Key_Home && bare <= Qt::Key_PageDown) || bare == Qt::Key_Escape))
        return true;
    // Ctrl or Ctrl+Shift with one of these is refused. Alt+Down is neither typing nor Ctrl, so the
    // default NextSentence key passes.
    if (modifiers == ctrl || modifiers == (ctrl | int(Qt::ShiftModifier))) {
        // Formatting, files, editing, the checks and hints, moving by words.
        static const int taken[] = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_I, Qt::Key_J,
                                    Qt::Key_L, Qt::Key_N, Qt::Key_O, Qt::Key_P, Qt::Key_R, Qt::Key_S, Qt::Key_U,
                                    Qt::Key_V, Qt::Key_X, Qt::Key_Y, Qt::Key_Z, Qt::Key_1, Qt::Key_2, Qt::Key_3,
                                    Qt::Key_4, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab,
                                    Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                                    Qt::Key_End, Qt::Key_Backspace, Qt::Key_Delete};
        for (int k : taken) {
            if (bare == k)
                return true;
        }
    }
    return false;
}

// The keys in use, read from the settings by reload(): binding for
// binding of defaults(), and as the table bindings() gives.
QVector<int>& chosen()
{
    static QVector<int> keys;
    return keys;
}

QVector<Binding>& inUse()
{
    static QVector<Binding> table;
    return table;
}

bool loaded = false;

// Declared ahead because it is defined after defaults().
QVector<int> readChosenKeys();

} // namespace

QString bindingName(int index)
{
    return nameOf(index);
}

const QVector<Binding>& defaults()
{
    using S = Scope;
    using C = Command;
    const int ctrl = int(Qt::ControlModifier);
    const int alt = int(Qt::AltModifier);
    const int shift = int(Qt::ShiftModifier);
    // Index order fixes each binding's settings name and the index that chosenKeys() and refusal()
    // use.
    static const QVector<Binding> table{
        {Qt::Key_F1, S::PlayerAndEditor, C::MarkInEarlier},
        {Qt::Key_F2, S::PlayerAndEditor, C::MarkInLater},
        {Qt::Key_F3, S::PlayerAndEditor, C::MarkOutEarlier},
        {Qt::Key_F4, S::PlayerAndEditor, C::MarkOutLater},
        {Qt::Key_F5, S::PlayerAndEditor, C::PlayPause},
        {Qt::Key_F6, S::Player, C::LoopToMarkIn},
        {Qt::Key_F7, S::Player, C::MarkInHere},
        {Qt::Key_F8, S::Player, C::MarkOutHere},
        {Qt::Key_F9, S::Player, C::LoopFromMarkOut},
        {Qt::Key_Space, S::Player, C::PlayPause},
        {Qt::Key_Left, S::Player, C::Back30},
        {Qt::Key_Right, S::Player, C::Forward30},
        {Qt::Key_Home, S::Player, C::FromBeginning},
        {Qt::Key_Escape, S::Player, C::LeaveFullScreen},
        {ctrl | Qt::Key_BracketLeft, S::PlayerAndEditor, C::Slower},
        {ctrl | Qt::Key_BracketRight, S::PlayerAndEditor, C::Faster},
        {ctrl | Qt::Key_Backslash, S::PlayerAndEditor, C::NormalSpeed},
        {alt | Qt::Key_Down, S::PlayerAndEditor, C::NextSentence},
        {alt | Qt::Key_Up, S::PlayerAndEditor, C::PreviousSentence},
        {alt | Qt::Key_Left, S::PlayerAndEditor, C::SentenceAgain},
        {ctrl | Qt::Key_O, S::Player, C::Open},
        {ctrl | Qt::Key_Q, S::PlayerAndEditor, C::Quit},
        {ctrl | Qt::Key_Comma, S::PlayerAndEditor, C::Preferences},
        {ctrl | Qt::Key_R, S::Player, C::Review},
        {ctrl | Qt::Key_P, S::Player, C::Progress},
        // F1 is the learners' fine-tuning key: the help takes Shift+F1.
        {shift | Qt::Key_F1, S::PlayerAndEditor, C::Help},
        {Qt::Key_F11, S::Player, C::FullScreen},
        {Qt::Key_F10, S::Player, C::ShowMenu},
        {shift | Qt::Key_F10, S::Player, C::ShowMenu},
        {Qt::Key_Menu, S::Player, C::ShowMenu},
        {Qt::Key_F12, S::PlayerAndEditor, C::OtherWindow},
        {ctrl | Qt::Key_Up, S::Player, C::VolumeUp},
        {ctrl | Qt::Key_Down, S::Player, C::VolumeDown},
        {ctrl | Qt::Key_M, S::Player, C::Mute},
    };
    return table;
}

namespace {

QVector<int> readChosenKeys()
{
    QSettings settings;
    settings.beginGroup(group);
    const QVector<Binding>& table = defaults();
    QVector<int> keys;
    for (int i = 0; i < table.size(); ++i) {
        int key = table[i].key;
        const QString name = nameOf(i);
        // A binding with no entry keeps its default.
        if (settings.contains(name)) {
            // A value that does not read as one key leaves the default.
            const QString text = settings.value(name).toString();
            // Written in PortableText by save(), so read the same way.
            const QKeySequence read = QKeySequence::fromString(text, QKeySequence::PortableText);
            // An empty value is how save() stores "no key".
            if (text.isEmpty())
                key = 0;
            else if (read.count() == 1 && read[0].key() != Qt::Key_unknown)
                key = read[0].toCombined();
        }
        keys.append(key);
    }
    // Settings edited by hand: a key an earlier binding has, or one the
    // editor needs, goes back to its binding's default (or none).
    const auto refused = [&](int i, int key) {
        // Checks key i against the earlier bindings only (later ones zeroed), so a clash is
        // settled in favour of the lower index.
        return refusal(keys.mid(0, i) + QVector<int>(keys.size() - i, 0), i, key).has_value();
    };
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] != 0 && refused(i, keys[i]))
            keys[i] = refused(i, table[i].key) ? 0 : table[i].key;
    }
    return keys;
}

} // namespace

std::optional<Refusal> refusal(const QVector<int>& keys, int index, int key)
{
    // No key is never refused, so any number of bindings may have none.
    if (key == 0)
        return std::nullopt;
    for (int i = 0; i < keys.size(); ++i) {
        if (i != index && keys[i] == key)
            return Refusal{i};
    }
    // Only bindings that also work from the editor must avoid its keys; Space stays fine for
    // Player-only PlayPause.2.
    if (defaults().value(index).scope == Scope::PlayerAndEditor && editorNeeds(key))
        return Refusal{-1};
    return std::nullopt;
}

void save(const QVector<int>& keys)
{
    QSettings settings;
    // Clearing the group first drops entries for keys set back to their default.
    settings.remove(group);
    settings.beginGroup(group);
    const QVector<Binding>& table = defaults();
    // Bindings beyond a shorter keys list are not written and keep their defaults.
    for (int i = 0; i < table.size() && i < keys.size(); ++i) {
        if (keys[i] != table[i].key)
            settings.setValue(nameOf(i), keys[i] == 0 ? QString()
                                                      : QKeySequence(keys[i]).toString(QKeySequence::PortableText));
    }
    settings.endGroup();
    // Rereads at once, so chosen() and inUse() reflect the save, corrected as on any read.
    reload();
}

QVector<int> chosenKeys()
{
    if (!loaded)
        reload();
    return chosen();
}

void reload()
{
    const QVector<int> keys = readChosenKeys();
    // The statics are refilled in place, so a reference once returned by bindings() shows the new
    // table.
    chosen() = keys;
    QVector<Binding>& table = inUse();
    table.clear();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] != 0)
            table.append({keys[i], defaults()[i].scope, defaults()[i].command});
    }
    loaded = true;
}

const QVector<Binding>& bindings()
{
    if (!loaded)
        reload();
    return inUse();
}

std::optional<Command> commandFor(int key, bool fromEditor)
{
    // Modifiers count in full: a key with one the table does not name
    // (the keypad's too) belongs to the system and to other windows.
    for (const Binding& binding : bindings()) {
        // The first match in table order; from the editor only PlayerAndEditor bindings count.
        if (binding.key == key && (!fromEditor || binding.scope == Scope::PlayerAndEditor))
            return binding.command;
    }
    return std::nullopt;
}

int keyFor(Command command, bool fromEditor)
{
    int shared = 0;
    for (const Binding& binding : bindings()) {
        if (binding.command != command)
            continue;
        // For PlayPause, F5 (shared) is remembered, then Space (Player) is returned in the player;
        // from the editor the result is F5.
        if (binding.scope == Scope::Player && !fromEditor)
            return binding.key;
        if (binding.scope == Scope::PlayerAndEditor && shared == 0)
            shared = binding.key;
    }
    return shared;
}

} // namespace keytable
