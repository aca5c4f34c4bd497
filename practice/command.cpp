/*
 * Gives each Command the spelling of its enumerator, for logs and tests. The strings are literals
 * with static lifetime, so callers may keep the pointer.
 */
#include "command.h"

namespace practice {

const char* commandName(Command command)
{
    using C = Command;
    // The switch has no default case, so every enumerator is named here by hand; a command added
    // to the enum needs its own case here as well.
    switch (command) {
    case C::PlayPause: return "PlayPause";
    case C::Play: return "Play";
    case C::Pause: return "Pause";
    case C::CloseRecording: return "CloseRecording";
    case C::Back30: return "Back30";
    case C::Forward30: return "Forward30";
    case C::FromBeginning: return "FromBeginning";
    case C::Slower: return "Slower";
    case C::Faster: return "Faster";
    case C::NormalSpeed: return "NormalSpeed";
    case C::MarkInEarlier: return "MarkInEarlier";
    case C::MarkInLater: return "MarkInLater";
    case C::MarkOutEarlier: return "MarkOutEarlier";
    case C::MarkOutLater: return "MarkOutLater";
    case C::MarkInHere: return "MarkInHere";
    case C::MarkOutHere: return "MarkOutHere";
    case C::LoopToMarkIn: return "LoopToMarkIn";
    case C::LoopFromMarkOut: return "LoopFromMarkOut";
    case C::ClearMarks: return "ClearMarks";
    case C::NextSentence: return "NextSentence";
    case C::PreviousSentence: return "PreviousSentence";
    case C::SentenceAgain: return "SentenceAgain";
    case C::ShowAnswer: return "ShowAnswer";
    case C::VolumeUp: return "VolumeUp";
    case C::VolumeDown: return "VolumeDown";
    case C::Mute: return "Mute";
    case C::Open: return "Open";
    case C::Quit: return "Quit";
    case C::Help: return "Help";
    case C::FullScreen: return "FullScreen";
    case C::LeaveFullScreen: return "LeaveFullScreen";
    case C::ShowMenu: return "ShowMenu";
    case C::ToggleEditor: return "ToggleEditor";
    case C::Preferences: return "Preferences";
    case C::Review: return "Review";
    case C::Progress: return "Progress";
    case C::OtherWindow: return "OtherWindow";
    }
    // This is reached only for a value outside the enumerators, such as an integer cast to
    // Command.
    return "?";
}

} // namespace practice
