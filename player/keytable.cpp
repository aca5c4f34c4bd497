#include "keytable.h"

#include <Qt>

namespace keytable {

const QVector<Binding>& bindings()
{
    using S = Scope;
    using C = Command;
    const int ctrl = int(Qt::ControlModifier);
    const int alt = int(Qt::AltModifier);
    const int shift = int(Qt::ShiftModifier);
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

std::optional<Command> commandFor(int key, bool fromEditor)
{
    // Modifiers count in full: a key with one the table does not name
    // (the keypad's too) belongs to the system and to other windows.
    for (const Binding& binding : bindings()) {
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
        if (binding.scope == Scope::Player && !fromEditor)
            return binding.key;
        if (binding.scope == Scope::PlayerAndEditor && shared == 0)
            shared = binding.key;
    }
    return shared;
}

} // namespace keytable
