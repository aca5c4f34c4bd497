#ifndef PLAYERWINDOW_H
#define PLAYERWINDOW_H

#include "command.h"

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class ButtonStrip;
class ControlBar;
class GLRenderWidget;
class Media;
class QAction;
namespace waveform {
class PeakFinder;
class WaveformView;
}
class QDragEnterEvent;
class QGridLayout;
class QDropEvent;
class QLabel;
class QMessageBox;
class IdleScreen;
class SegmentSlider;
class QMenu;
class SkinFrame;
class QTimer;
class QProcess;
class QTextBrowser;
class TextEdit;
class QDockWidget;
namespace lessonmap {
class LessonMap;
class LessonMapView;
} // namespace lessonmap
namespace practice {
class LessonController;
}
namespace review {
class ReviewRound;
}
struct ReviewCard;
struct MissedWord;
class QPushButton;
namespace checking {
struct Outcome;
}
namespace desktop {
class MprisService;
class ScreenSaverInhibitor;
}

// The player's main window: the layout (the picture, the control bar, the
// waveform, the dictation editor beside it), the menus and the tray. The
// lesson on the recording (its marks, the sentence drilled, where the
// learner is) belongs to the LessonController; the window hands it the
// learner's commands and its views (the slider's flags, the waveform's
// marks, the sentence number) observe it. The media being played, the
// picture and the skinned frame are the window's. Every route of a command
// (the key table, the strip, the menus, the media controls) ends in
// runCommand(); the tray, help, full screen and closing are in
// playerwindowdesktop.cpp. GUI thread only.
class PlayerWindow : public QMainWindow
{
    Q_OBJECT
    friend class tst_PlayerWindow;
    friend class tst_PlayerWindowDesktop;
    friend class tst_Languages;
    friend class tst_Keyboard;
    friend class tst_Accessibility;
    friend class tst_DesktopServices;
    friend class tst_HostileClients;
    friend class tst_PracticeFlow;
    friend class tst_Wayland;
    friend class tst_Preferences;
    friend class tst_Review;

public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // The help shown by loadHelp(), as an absolute path: "help_lenmoss.CHM"
    // in the program's folder where it exists (it takes a Windows help
    // viewer), otherwise the HTML help in the session's language
    // ("help_lenmoss_zh_CN.html" in Chinese), else in English.
    static QString helpFile();
    // Where the Open dialog starts: the folder of the last file opened
    // (kept in the settings), else the home folder.
    static QString openFolder();

    // The open flow after the dialog: loads and plays an existing file.
    // Returns false, showing why, when the file cannot be played.
    bool openFile(const QString& fileName);
    // Files named on the command line, handed over by a second start or
    // dropped on the window: a recording plays here, a document opens in
    // the editor; what is neither, or missing, is said.
    void openPaths(const QStringList& paths);
    // Shown, raised and given the keyboard (a second start asked for it).
    void bringToFront();
    // The endings of the files the Open dialog offers, lower case.
    static QStringList mediaSuffixes();
    // The recordings opened last, newest first (at most ten).
    static QStringList recentFiles();

signals:
    // Whether the player shows itself playing (the strip's button, the
    // media controls, the screen saver follow it).
    void playingShown(bool playing);
    // A recording was opened from `path` (absolute).
    void recordingOpened(const QString& path);

public slots:
    // Every command, from whatever route (a key, the strip, a menu, the
    // desktop's media controls): the window's own run here, the lesson's
    // in the LessonController.
    void runCommand(practice::Command command);
    // The Open dialog, then the recording chosen played.
    void openDialog();
    void setFullScreen(bool on);
    // The slider pressed at `fraction` of the recording.
    void sliderMoved(double fraction);
    // The strip's Stop: the recording closed (its lesson kept), the player idle.
    void closeRecording();
    // The editor shown, or hidden when it is shown (the strip's editor button).
    void toggleEditor();
    // The preferences dialog (Ctrl+,): what is chosen there applies when
    // it is accepted.
    void showPreferences();
    // The playing speed, 0.5-1.5 in steps of 0.1. Remembered for the next start.
    void setSpeed(double speed);
    // The slider and the times where the lesson's clock says it plays.
    void refreshTiming();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void loadHelp();
    // The help in a window of our own (where nothing else can show it).
    void showHelpWindow();
    // A key the editor's text left alone: its command, where the key table
    // lets it work from the editor.
    void keyFromEditor(int key);
    // "&Quit" of the tray menu: ends the program once the editor's
    // transcript is saved or given up; Cancel keeps it running.
    void quitApplication();
    // At start: text an earlier run left unsaved is offered back; a
    // restored text is shown in the editor.
    void offerRecovery();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    // Puts the editor beside the player when it has no place yet.
    void placeEditor();
    // Shows the editor with a recording just opened, unless the learner
    // hid it (the choice lasts over restarts).
    void showEditorWithRecording();
    void leaveRoomForEditor();
    void createActions();
    void createTray();
    // The desktop's media controls (MPRIS) and its screen saver, held off
    // while a video plays.
    void setUpDesktopServices();
    void keepScreenOn(bool playing);
    // The window shown again from the tray: normal size, with its frame.
    void restoreWindow();
    // Stops playback where it is, as hiding the window does.
    void holdPlayback();
    // Asks the editor about an unsaved transcript; false when the learner cancels.
    bool confirmQuit();
    void showError(const QString& message);
    void backToIdle();
    // Slider and labels as with nothing loaded, the idle screen shown.
    void clearControls();
    // The slider's flags and the waveform's marks where the lesson's
    // marks are.
    void showSegment(int64_t markIn, int64_t markOut);
    // After the last sentence: how far the learner got, and where to look.
    void showLessonEnd(int count);
    // The menus (playerwindowmenus.cpp): every command with the key that
    // does the same, in the player's menu and the editor's Player menu
    // (`fromEditor`: the keys that work there).
    void fillMenu(QMenu& menu);
    void fillPlaybackMenu(QMenu& menu, bool fromEditor);
    void fillMarksMenu(QMenu& menu, bool fromEditor);
    void fillEditorPlayerMenu(QMenu& menu);
    // "Review (3 due)".
    void addReviewEntries(QMenu& menu, bool fromEditor);
    // The keys shown beside the window's own actions, after the learner
    // changed them.
    void showActionKeys();
    // A menu entry for `command`: its text (commandText), the key that
    // does the same from where the menu is shown, and runCommand().
    QAction* addCommand(QMenu& menu, practice::Command command, bool fromEditor);
    QString commandText(practice::Command command) const;
    static void showKey(QAction* action, practice::Command command, bool fromEditor);
    void showMenuFromKeyboard();
    // The editor shown, raised and given the keyboard in its text.
    void showEditorForTyping();
    // A few words over the picture, for a few seconds.
    void showNotice(const QString& text);
    // The sentence drill (playerwindowdrill.cpp): its settings, keys (Alt+Down next,
    // Alt+Up previous, Alt+Left again; also from the editor), the "12 / 48"
    // beside the time, and its part of the right-click menu.
    void setUpDrill();
    // The lesson map in the editor: built from the drill's sentences,
    // following the drill, the checks and the lines typed; drilling the
    // sentence chosen.
    void setUpLessonMap();
    void rebuildLessonMap();
    void updateSentenceLabel();
    QString drillToolTip() const;
    void addDrillMenu(QMenu& menu, bool fromEditor);
    // The review (playerwindowreview.cpp): the sentences due, each played
    // from its recording, checked as usual, then the next.
    void setUpReview();
    int reviewsDue() const;
    // "Review (3 due)", or "End the Review" during one.
    QString reviewText() const;
    void showReviewsDue();
    // Begun, or ended when one is under way.
    void startReview();
    void nextReviewCard();
    void playReviewCard();
    void reviewChecked(const checking::Outcome& outcome);
    void endReview();
    // The drill's sentence that is `card` (-1: none is).
    int reviewSentence(const ReviewCard& card) const;
    // `then` once the drill has found the sentences of the recording
    // opened (now, where it has them already).
    void whenSentencesFound(std::function<void()> then);
    // The progress window (Ctrl+P), and a word missed heard from it again.
    void showProgress();
    void hearMissedWord(const MissedWord& word);
    // The waveform strip (playerwindowwaveform.cpp).
    void setUpWaveform();
    void startWaveform();
    void stopWaveform();
    void addWaveformAction(QMenu& menu);
    // Recent files (playerwindowfiles.cpp).
    void addRecentMenu(QMenu& menu);
    void rememberRecent(const QString& path);
    void showTitleFor(const QString& path);
    void saveDrillSettings();
    // The sentences of an aligned transcript as an SRT file beside the
    // recording, for other players and tools.
    void saveAlignedSubtitles();

    Media* media = nullptr;
    GLRenderWidget* glWidget = nullptr;
    IdleScreen* idleScreen = nullptr;
    ControlBar* controlBar = nullptr;
    SegmentSlider* segmentSlider = nullptr;
    QLabel* elapsedLabel = nullptr;
    QLabel* sentenceLabel = nullptr;
    QLabel* durationLabel = nullptr;
    ButtonStrip* buttonStrip = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionFullscreen = nullptr;
    QAction* actionKeepAspectRatio = nullptr;
    QAction* actionHelp = nullptr;
    QAction* actionPreferences = nullptr;
    QAction* actionQuit = nullptr;
    QAction* trayMinimize = nullptr;
    QAction* trayRestore = nullptr;
    QAction* trayQuit = nullptr;
    QMenu* trayMenu = nullptr; // owned: a menu without parent
    QSystemTrayIcon* trayIcon = nullptr;
    desktop::MprisService* mpris = nullptr;              // child
    desktop::ScreenSaverInhibitor* screenSaver = nullptr; // child
    SkinFrame* skin = nullptr; // the frame; owned
    QGridLayout* pictureGrid = nullptr; // the picture and the strip, in the central widget
    QPointer<TextEdit> editor; // the dictation editor, a window of its own
    QPointer<QMessageBox> errorBox; // the last report shown
    QPointer<QTextBrowser> helpWindow; // the help, where no browser shows it
    QPointer<QProcess> helpOpener;     // the desktop's opener of the help, until it ends
    // The speed menu of the control strip, at `where`.
    void showSpeedMenu(const QPoint& where);

    practice::LessonController* lesson = nullptr; // child: the marks, the sentence, the lesson kept
    waveform::WaveformView* waveformView = nullptr; // between the picture and the control bar
    waveform::PeakFinder* peakFinder = nullptr;
    QLabel* notice = nullptr;    // a word over the picture, for a few seconds
    QTimer* noticeTimer = nullptr;
    bool skipNextRefresh = false;
    bool editorPlaced = false; // the editor has a place: restored, or put beside the player
    lessonmap::LessonMap* lessonMap = nullptr; // child
    lessonmap::LessonMapView* mapView = nullptr;
    QDockWidget* mapDock = nullptr; // in the editor, or floating beside it
    QString mapBuiltFor;            // the recording and sentences the map shows
    QTimer* typedSoon = nullptr;    // the lines typed, told to the map once typing rests
    QPushButton* mapReviewButton = nullptr; // "Review (3 due)" above the map
    std::unique_ptr<review::ReviewRound> reviewRound;
    bool reviewWaiting = false; // the review's card waits for its recording's sentences
    // The drill went on to the next sentence after the last repeat: held
    // during a review (the next is the review's), the learner's choice kept.
    bool reviewHeldAdvance = false;
    bool reviewOpening = false; // the review opens the recording of its card
    int reviewSkipsTold = 0;    // the skipped cards the learner was told of as the review went on
    std::function<void()> afterSentences; // what waits for the recording's sentences

};

#endif // PLAYERWINDOW_H
