#ifndef COMMAND_H
#define COMMAND_H

// Everything a learner can ask of the player, by whatever route: a key
// (player/keytable), a button of the strip, a menu entry, the desktop's
// media controls. Each route turns its own input into one of these and
// hands it to the one function that runs it; the lesson's commands end in
// LessonController::run(), the window's own (its menus, its other window,
// the program) in the window.
namespace practice {

enum class Command {
    // Playing
    PlayPause,
    Play,  // only if not playing (a media control's Play)
    Pause, // only if playing
    CloseRecording,
    Back30,
    Forward30,
    FromBeginning,
    Slower,
    Faster,
    NormalSpeed,
    // The segment's marks
    MarkInEarlier,
    MarkInLater,
    MarkOutEarlier,
    MarkOutLater,
    MarkInHere,
    MarkOutHere,
    LoopToMarkIn,
    LoopFromMarkOut,
    ClearMarks,
    // The sentence drill
    NextSentence,
    PreviousSentence,
    SentenceAgain,
    ShowAnswer,
    // The sound
    VolumeUp,
    VolumeDown,
    Mute,
    // The windows and the program
    Open,
    Quit,
    Help,
    FullScreen,
    LeaveFullScreen,
    ShowMenu,
    ToggleEditor,
    Preferences,
    // Practice across days: the sentences due for review, the progress.
    Review,
    Progress,
    // The editor shown and given the keyboard from the player; the player
    // given it back from the editor.
    OtherWindow,
};

// Every command, in the order above (for tables of them).
constexpr Command allCommands[] = {
    Command::PlayPause,       Command::Play,          Command::Pause,           Command::CloseRecording,
    Command::Back30,         Command::Forward30,     Command::FromBeginning,   Command::Slower,
    Command::Faster,         Command::NormalSpeed,   Command::MarkInEarlier,   Command::MarkInLater,
    Command::MarkOutEarlier, Command::MarkOutLater,  Command::MarkInHere,      Command::MarkOutHere,
    Command::LoopToMarkIn,   Command::LoopFromMarkOut, Command::ClearMarks,    Command::NextSentence,
    Command::PreviousSentence, Command::SentenceAgain, Command::ShowAnswer,    Command::VolumeUp,
    Command::VolumeDown,     Command::Mute,          Command::Open,            Command::Quit,
    Command::Help,           Command::FullScreen,    Command::LeaveFullScreen, Command::ShowMenu,
    Command::ToggleEditor,   Command::Preferences,   Command::Review,          Command::Progress,
    Command::OtherWindow,
};

// The command's name in the code ("NextSentence"), for logs and tests.
const char* commandName(Command command);

} // namespace practice

#endif // COMMAND_H
