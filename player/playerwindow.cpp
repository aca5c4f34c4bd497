#include "playerwindow.h"

#include "accessiblecontrols.h"
#include "buttonstrip.h"
#include "controlbar.h"
#include "controlzones.h"
#include "command.h"
#include "glrenderwidget.h"
#include "dictationchecker.h"
#include "lessoncontroller.h"
#include "lessonmap.h"
#include "sentencedrill.h"
#include "lessonstore.h"
#include "media.h"
#include "mprisservice.h"
#include "idlescreen.h"
#include "keytable.h"
#include "segmentslider.h"
#include "skinframe.h"
#include "waveformview.h"
#include "textedit.h"
#include "windowplacement.h"
#include "windowsystem.h"
#include "preferencesdialog.h"
#include "reviewround.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPlayer, "lenmoss.player")

namespace {

const QString openFolderKey = QStringLiteral("player/openFolder");
const QString playerGeometryKey = QStringLiteral("player/geometry");
const QString editorGeometryKey = QStringLiteral("editor/geometry");
const QString editorShownKey = QStringLiteral("editor/shown");
const QString speedSetting = QStringLiteral("player/speed");
const QString volumeSetting = QStringLiteral("player/volume");
const QString jumpSetting = QStringLiteral("player/jumpSeconds");

} // namespace

PlayerWindow::PlayerWindow(QWidget* parent)
    : QMainWindow(parent)
{
    accessiblecontrols::install(); // what screen readers are told of the painted controls
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QColor(0, 0, 0));
    pal.setBrush(QPalette::All, QPalette::WindowText, QColor(255, 255, 255));
    setPalette(pal);

    resize(640, 480);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && !windowsystem::placesWindows()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.x() + desktop.width() / 2 - width() / 2,
             desktop.y() + desktop.height() / 2 - height() / 2);
    }
    restoreGeometry(QSettings().value(playerGeometryKey).toByteArray()); // where the learner left it

    buildLayout();
    editor = new TextEdit;
    editor->resize(610, 400);
    editor->hide();
    editorPlaced = editor->restoreGeometry(QSettings().value(editorGeometryKey).toByteArray());
    editor->installEventFilter(this); // where it lies, for a maximised player to leave it room
    connect(this, &PlayerWindow::recordingOpened, editor, &TextEdit::fileSaveDefault);
    connect(editor, &TextEdit::keyDelegate, this, &PlayerWindow::keyFromEditor);
    editor->setPlayerKeys([](int key) { return keytable::commandFor(key, true).has_value(); });
    lesson = new practice::LessonController({}, this);
    // The lesson keeps where the learner was typing in its transcript.
    lesson->setCursorSource([this] { return editor->cursorInTranscriptOf(lesson->recording()); });
    connect(lesson, &practice::LessonController::speedChanged, this, [this](double shown) {
        buttonStrip->showSpeed(shown);
        QSettings().setValue(speedSetting, shown);
        if (mpris)
            mpris->setRate(shown);
    });
    // The volume as the strip's knob gives it, for every recording opened,
    // and for the next start.
    connect(buttonStrip, &ButtonStrip::volumeChanged, lesson, &practice::LessonController::setVolume);
    connect(buttonStrip, &ButtonStrip::volumeChanged, this, [this] {
        QSettings().setValue(volumeSetting, buttonStrip->volume()); // the knob's: silence is not kept
    });
    if (const QVariant kept = QSettings().value(volumeSetting); kept.isValid())
        buttonStrip->setVolume(std::clamp(kept.toDouble(), 0.0, 1.0));
    lesson->setJumpSeconds(QSettings().value(jumpSetting, 30).toInt());
    buttonStrip->setJumpSeconds(lesson->jumpSeconds());
    connect(lesson, &practice::LessonController::segmentChanged, this, &PlayerWindow::showSegment);
    connect(lesson, &practice::LessonController::playingChanged, this, &PlayerWindow::playingShown);
    connect(lesson, &practice::LessonController::noticed, this, &PlayerWindow::showNotice);
    connect(lesson, &practice::LessonController::continued, this, [this](int64_t at) {
        showNotice(tr("Continuing where you left off, at %1. Home: from the beginning.")
                       .arg(Media::formatTime(at - media->startPosition())));
    });
    setUpDrill();
    setUpLessonMap();
    setUpReview();
    setUpWaveform();

    connect(lesson, &practice::LessonController::positionChanged, this, &PlayerWindow::refreshTiming);

    noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    noticeTimer->setInterval(6000);
    connect(noticeTimer, &QTimer::timeout, notice, &QWidget::hide);

    createActions();
    setUpDesktopServices();
    setSpeed(QSettings().value(speedSetting, 1.0).toDouble()); // as the learner left it
    showTitleFor(QString());
    setAcceptDrops(true); // recordings and documents dropped on the window
    createTray();
    skin = new SkinFrame(this);
    connect(skin, &SkinFrame::maximizedChanged, this, &PlayerWindow::leaveRoomForEditor);
    skin->startSkinning();
}

PlayerWindow::~PlayerWindow()
{
    // Both windows open where they were, the next time.
    QSettings settings;
    settings.setValue(playerGeometryKey, saveGeometry());
    if (editor && editorPlaced)
        settings.setValue(editorGeometryKey, editor->saveGeometry());
    lesson->detach(); // kept while the recording is still open
    lesson->setCursorSource({}); // the editor goes first
    // The engine's threads stop before the picture they feed goes away.
    delete media;
    media = nullptr;
    delete glWidget;
    editor->removeEventFilter(this);
    delete editor; // a window of its own: nobody else ends it
    delete skin;
    delete trayMenu; // a menu without parent
}

void PlayerWindow::buildLayout()
{
    // The picture cell holds the video and the idle screen, one of them
    // seen at a time; the control bar lies below it.
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    pictureGrid = grid;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    glWidget = new GLRenderWidget(central);
    glWidget->setAccessibleName(tr("Picture"));
    glWidget->hide();
    idleScreen = new IdleScreen(central);
    connect(idleScreen, &IdleScreen::click, this, &PlayerWindow::openDialog);
    connect(idleScreen, &IdleScreen::doubleClick, this, &PlayerWindow::openDialog);
    controlBar = new ControlBar(central);
    notice = new QLabel(glWidget);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 170); color: white; padding: 6px; "
                                         "border-radius: 4px; }"));
    notice->setWordWrap(true);
    notice->move(12, 12);
    notice->hide();
    // Narrower than the strip's buttons need, they would lie on each other;
    // the picture keeps a little room above the bar.
    controlBar->setMinimumWidth(controlzones::minimumWidth + 10);
    idleScreen->setMinimumHeight(120);
    waveformView = new waveform::WaveformView(central);
    waveformView->hide(); // until a recording with sound
    grid->addWidget(glWidget, 0, 0, 1, 1);
    grid->addWidget(idleScreen, 0, 0, 1, 1);
    grid->addWidget(waveformView, 1, 0, 1, -1);
    grid->addWidget(controlBar, 2, 0, 1, -1);
    grid->setRowStretch(0, 1);

    // One line with the elapsed time, the slider and the duration, and
    // the button strip across the whole width below it.
    auto* bar = new QGridLayout(controlBar);
    bar->setContentsMargins(5, 8, 5, 5);
    bar->setVerticalSpacing(2);
    elapsedLabel = new QLabel(controlBar);
    segmentSlider = new SegmentSlider(controlBar);
    segmentSlider->setEnabled(false);
    connect(segmentSlider, &SegmentSlider::valueChanged, this, &PlayerWindow::sliderMoved);
    durationLabel = new QLabel(controlBar);
    buttonStrip = new ButtonStrip(controlBar);
    bar->addWidget(elapsedLabel, 0, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    bar->addWidget(segmentSlider, 0, 1, 1, 20, Qt::AlignVCenter);
    bar->addWidget(durationLabel, 0, 21, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    sentenceLabel = new QLabel(controlBar);
    sentenceLabel->setObjectName(QStringLiteral("sentenceLabel"));
    sentenceLabel->hide();
    bar->addWidget(sentenceLabel, 0, 22, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(buttonStrip, 1, 0, 1, -1, Qt::AlignTop);
    controlBar->fitText(); // the times' line as high as the font, whichever the theme gives
    setCentralWidget(central);

    connect(buttonStrip, &ButtonStrip::commanded, this, &PlayerWindow::runCommand);
    connect(buttonStrip, &ButtonStrip::speedMenu, this, &PlayerWindow::showSpeedMenu);
    connect(buttonStrip, &ButtonStrip::speedStep, this, [this](int steps) {
        setSpeed(lesson->speed() + 0.1 * steps);
    });
    connect(this, &PlayerWindow::playingShown, buttonStrip, &ButtonStrip::playIcon);
}

void PlayerWindow::createActions()
{
    actionOpen = new QAction(tr("Open…"), this);
    connect(actionOpen, &QAction::triggered, this, [this] { runCommand(practice::Command::Open); });
    actionFullscreen = new QAction(tr("Full Screen"), this);
    actionFullscreen->setCheckable(true);
    connect(actionFullscreen, &QAction::toggled, this, &PlayerWindow::setFullScreen);
    connect(glWidget, &GLRenderWidget::windowClosed, actionFullscreen, &QAction::toggle);
    actionKeepAspectRatio = new QAction(tr("Keep Aspect Ratio"), this);
    actionKeepAspectRatio->setCheckable(true);
    actionKeepAspectRatio->setChecked(true);
    connect(actionKeepAspectRatio, &QAction::toggled, glWidget, &GLRenderWidget::setVideoAspectRatio);
    actionHelp = new QAction(tr("Help"), this);
    connect(actionHelp, &QAction::triggered, this, [this] { runCommand(practice::Command::Help); });
    actionQuit = new QAction(tr("Quit"), this);
    connect(actionQuit, &QAction::triggered, this, [this] { runCommand(practice::Command::Quit); });
    actionPreferences = new QAction(tr("Preferences…"), this);
    actionPreferences->setObjectName(QStringLiteral("actionPreferences"));
    actionPreferences->setMenuRole(QAction::PreferencesRole);
    connect(actionPreferences, &QAction::triggered, this, [this] { runCommand(practice::Command::Preferences); });
    showActionKeys();
    // The editor's menus: the player's commands from there, the help, the end.
    editor->addProgramActions(actionHelp, actionQuit);
    connect(editor->playerMenu(), &QMenu::aboutToShow, this, [this] { fillEditorPlayerMenu(*editor->playerMenu()); });
}

QString PlayerWindow::openFolder()
{
    const QString folder = QSettings().value(openFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void PlayerWindow::openDialog()
{
    QStringList patterns;
    for (const QString& suffix : mediaSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open File"), openFolder(),
        tr("Media (%1);;All files (*)").arg(patterns.join(QLatin1Char(' '))));
    openFile(fileName);
}

bool PlayerWindow::openFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return false; // whatever plays goes on
    // The next Open dialog starts here, also after a restart.
    QSettings().setValue(openFolderKey, info.absolutePath());
    // A recording the learner opens ends a review under way.
    if (!reviewOpening)
        endReview();

    lesson->detach();
    notice->hide();
    delete media;
    media = nullptr;
    const bool anySize = GLRenderWidget::hasExtension(QStringLiteral("GL_EXT_texture_non_power_of_two"))
                         || GLRenderWidget::hasExtension(QStringLiteral("GL_ARB_texture_non_power_of_two"));
    media = new Media(this, !anySize);
    glWidget->setVideo(nullptr);
    glWidget->setVideo(media);
    connect(media, &Media::error, this, &PlayerWindow::showError);

    segmentSlider->setEnabled(true);
    idleScreen->hide();
    glWidget->show();
    emit playingShown(true);

    if (!media->open(fileName, 0, 0)) {
        backToIdle(); // the message is shown already; no transcript is touched
        return false;
    }
    // The editor shows this recording's transcript.
    emit recordingOpened(info.absoluteFilePath());
    // The lesson's marks and place are taken up before anything plays:
    // started first, the file's beginning was heard until they were.
    lesson->attach(media, info.absoluteFilePath());
    // The text as the learner left it: the cursor where they typed, the
    // reference they chose.
    editor->placeCursor(lesson->keptCursor());
    if (!lesson->drill()->reference().isEmpty())
        editor->takeUpReference(lesson->drill()->reference());
    media->start();
    rememberRecent(info.absoluteFilePath());
    showTitleFor(info.absoluteFilePath());
    showEditorWithRecording();
    startWaveform();
    durationLabel->setText(media->formatTime(media->duration()));
    durationLabel->show();
    elapsedLabel->show();
    controlBar->update();
    mpris->setTrack(info.absoluteFilePath(), media->duration());
    keepScreenOn(!media->isStopped());
    return true;
}

void PlayerWindow::showError(const QString& message)
{
    // Not modal: playback and typing in the editor go on behind it.
    if (errorBox)
        errorBox->close();
    errorBox = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    errorBox->setAttribute(Qt::WA_DeleteOnClose);
    errorBox->setWindowModality(Qt::NonModal);
    errorBox->show();
    if (media && media->isStopped())
        emit playingShown(false);
}

void PlayerWindow::backToIdle()
{
    lesson->detach();
    stopWaveform();
    if (media) {
        media->stop();
        media->deleteLater(); // may be inside its own signal
        media = nullptr;
    }
    glWidget->hide();
    clearControls();
    showTitleFor(QString());
    glWidget->setVideo(nullptr);
    emit playingShown(false);
}

void PlayerWindow::clearControls()
{
    segmentSlider->resetMark();
    segmentSlider->setValue(0.0);
    idleScreen->show();
    elapsedLabel->setText(QStringLiteral("00:00:00"));
    durationLabel->setText(QStringLiteral("00:00:00"));
    elapsedLabel->hide();
    durationLabel->hide();
    controlBar->update();
    if (mpris)
        mpris->setTrack(QString(), 0);
}

void PlayerWindow::refreshTiming()
{
    if (skipNextRefresh) {
        skipNextRefresh = false;
        return;
    }
    if (!media)
        return;
    const int64_t p = lesson->position();
    segmentSlider->setValue(lesson->span().fraction(p));
    // Time into the file, also for files whose stamps start late.
    elapsedLabel->setText(media->formatTime(p - media->startPosition()));
    controlBar->update();
}

void PlayerWindow::sliderMoved(double fraction)
{
    if (!media)
        return;
    skipNextRefresh = true;
    lesson->clickSlider(fraction);
}

void PlayerWindow::showSegment(int64_t markIn, int64_t markOut)
{
    const MarkSpan span = lesson->span();
    if (lesson->isMarked()) {
        segmentSlider->setMarkInFlag(span.fraction(markIn));
        segmentSlider->setMarkOutFlag(span.fraction(markOut));
    } else {
        segmentSlider->resetMark();
    }
    waveformView->setMarks(markIn, markOut);
    controlBar->update();
}

void PlayerWindow::showLessonEnd(int count)
{
    QSet<int> checkedSentences;
    if (editor) {
        for (const Attempt& attempt : editor->dictationChecker()->history(lesson->recording())) {
            if (attempt.sentence >= 0)
                checkedSentences.insert(attempt.sentence);
        }
    }
    const int checked = checkedSentences.size();
    showNotice(tr("End of the lesson: %1 of %2 sentences checked. Lesson Results… in the editor's check pane shows "
                  "how you did; play starts the last sentence again.")
                   .arg(checked)
                   .arg(count));
}

void PlayerWindow::showNotice(const QString& text)
{
    // Over the picture, within it; long texts wrap.
    notice->setMaximumWidth(std::max(120, glWidget->width() - 24));
    notice->setText(text);
    notice->adjustSize();
    notice->hide(); // shown anew, so that a screen reader reads the new note
    notice->show();
    notice->raise();
    noticeTimer->start();
}

void PlayerWindow::setSpeed(double wanted)
{
    lesson->setSpeed(wanted);
}

void PlayerWindow::showSpeedMenu(const QPoint& where)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("speedMenu"));
    for (int tenths = 5; tenths <= 15; ++tenths) {
        const double choice = tenths / 10.0;
        QAction* action = menu.addAction(QLocale().toString(choice, 'f', 1) + QChar(0x00d7));
        action->setCheckable(true);
        action->setChecked(tenths == std::lround(lesson->speed() * 10));
        connect(action, &QAction::triggered, this, [this, choice] { setSpeed(choice); });
    }
    menu.exec(where);
}

void PlayerWindow::closeRecording()
{
    lesson->detach();
    if (media) {
        media->stop();
        delete media;
        media = nullptr;
        clearControls();
    }
    glWidget->setVideo(nullptr);
    emit playingShown(false);
}

void PlayerWindow::toggleEditor()
{
    if (!editor)
        return;
    const bool show = editor->isHidden();
    if (show)
        placeEditor();
    editor->setVisible(show);
    QSettings().setValue(editorShownKey, show); // so it is at the next start
}

void PlayerWindow::showEditorForTyping()
{
    if (!editor)
        return;
    if (editor->isHidden()) {
        placeEditor();
        editor->show();
        QSettings().setValue(editorShownKey, true);
    }
    editor->raise();
    editor->activateWindow();
    editor->focusText();
}

void PlayerWindow::showEditorWithRecording()
{
    // The transcript beside its recording, unless the learner put it away
    // (the strip's Editor button brings it back); a lesson with text of its
    // own shows it all the same: put away at an earlier start, it looked
    // lost.
    if (!editor || !editor->isHidden())
        return;
    if (!QSettings().value(editorShownKey, true).toBool() && editor->textDocument()->isEmpty())
        return;
    placeEditor();
    editor->show();
}

void PlayerWindow::leaveRoomForEditor()
{
    // A maximised player shares the screen with its editor: the picture and
    // the strip keep clear of the side the editor lies on. (Where a window
    // cannot learn where it is, as under Wayland, nothing is known of it.)
    if (!pictureGrid)
        return; // not built yet
    QMargins room;
    const bool maximised = isMaximized() || (skin && skin->isSkinMaximized());
    if (maximised && !isFullScreen() && editor && editor->isVisible() && !editor->isMinimized()
        && !windowsystem::placesWindows()) {
        const QWidget* contents = centralWidget();
        room = roomForEditor(QRect(contents->mapToGlobal(QPoint(0, 0)), contents->size()), editor->frameGeometry());
    }
    if (pictureGrid->contentsMargins() != room)
        pictureGrid->setContentsMargins(room);
}

void PlayerWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        leaveRoomForEditor();
    // Brought forward, the player would hide the editor it left room for.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && pictureGrid
        && !pictureGrid->contentsMargins().isNull())
        editor->raise();
}

void PlayerWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    leaveRoomForEditor();
}

void PlayerWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    leaveRoomForEditor();
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange: leaveRoomForEditor(); break;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void PlayerWindow::placeEditor()
{
    // The first time, beside the player where the screen allows (the
    // player moving over, the editor narrowed or below it, rather than one
    // covering the other); after that where the learner put it.
    if (editorPlaced)
        return;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The first size: from the player's top to the screen's bottom (the
    // whole height where the player sits low) and as wide as the room
    // beside the player, within reason: a page of text shows above the
    // check pane, not four lines.
    const QRect room = screen->availableGeometry();
    const int belowTop = room.bottom() + 1 - std::max(room.top(), frameGeometry().top());
    const QSize first(std::clamp(room.width() - frameGeometry().width(), narrowestEditor, 900),
                      belowTop >= room.height() * 2 / 3 ? belowTop : room.height());
    const auto put = [](QWidget* window, const QRect& frame) {
        const QSize margins = window->frameGeometry().size() - window->size();
        window->resize(frame.size() - margins);
        window->move(frame.topLeft());
    };
    // Where the window system places windows (and the player's place is
    // not known), the editor asks its first size only, the whole height.
    if (windowsystem::placesWindows()) {
        editor->resize(QSize(first.width(), room.height()) - (editor->frameGeometry().size() - editor->size()));
        editorPlaced = true;
        return;
    }
    const PairPlacement placed = pairPlacement(frameGeometry(), first, room);
    if (placed.player != frameGeometry() && !isFullScreen() && !isMaximized())
        put(this, placed.player);
    put(editor, placed.editor);
    editorPlaced = true;
}

void PlayerWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys that are not in the table belong to the system and to other windows.
    if (const auto command = keytable::commandFor(event->key() | int(event->modifiers()), false))
        runCommand(*command);
}

void PlayerWindow::runCommand(practice::Command command)
{
    using C = practice::Command;
    switch (command) {
    case C::CloseRecording: closeRecording(); return;
    case C::FromBeginning: notice->hide(); break; // then the lesson's
    case C::ShowAnswer: lessonMap->reveal(lesson->drill()->current()); break; // and the lesson shows it
    case C::LeaveFullScreen:
        if (actionFullscreen->isChecked())
            actionFullscreen->setChecked(false);
        return;
    case C::VolumeUp: buttonStrip->stepVolume(1); return;
    case C::VolumeDown: buttonStrip->stepVolume(-1); return;
    case C::Mute: buttonStrip->toggleMute(); return;
    case C::Open: openDialog(); return;
    case C::Quit: quitApplication(); return;
    case C::Help: loadHelp(); return;
    case C::FullScreen: actionFullscreen->toggle(); return;
    case C::ShowMenu: showMenuFromKeyboard(); return;
    case C::ToggleEditor: toggleEditor(); return;
    case C::Preferences: showPreferences(); return;
    case C::Review: startReview(); return;
    case C::Progress: showProgress(); return;
    case C::NextSentence:
        if (reviewRound->isActive()) {
            nextReviewCard();
            return;
        }
        break;
    case C::OtherWindow: showEditorForTyping(); return;
    default: break;
    }
    lesson->run(command);
}

void PlayerWindow::showActionKeys()
{
    for (auto [action, command] : {std::pair{actionOpen, practice::Command::Open},
                                   {actionFullscreen, practice::Command::FullScreen},
                                   {actionHelp, practice::Command::Help}, {actionQuit, practice::Command::Quit},
                                   {actionPreferences, practice::Command::Preferences}}) {
        action->setShortcut(QKeySequence());
        showKey(action, command, false);
    }
}

void PlayerWindow::showPreferences()
{
    if (auto* open = findChild<PreferencesDialog*>(QStringLiteral("preferences"))) {
        open->raise();
        open->activateWindow();
        return;
    }
    PreferencesDialog::Choices current;
    current.jumpSeconds = lesson->jumpSeconds();
    current.speed = lesson->speed();
    current.drill = lesson->drill()->settings();
    current.volume = buttonStrip->volume();
    current.review = review::choice();
    current.keys = keytable::chosenKeys();
    auto* dialog = new PreferencesDialog(current, [this](practice::Command command) { return commandText(command); },
                                         this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const PreferencesDialog::Choices chosen = dialog->chosen();
        lesson->setJumpSeconds(chosen.jumpSeconds);
        buttonStrip->setJumpSeconds(lesson->jumpSeconds());
        QSettings().setValue(jumpSetting, lesson->jumpSeconds());
        setSpeed(chosen.speed);
        lesson->drill()->setSettings(chosen.drill);
        saveDrillSettings();
        if (std::abs(chosen.volume - buttonStrip->volume()) > 0.004)
            buttonStrip->setVolume(chosen.volume);
        review::setChoice(chosen.review);
        keytable::save(chosen.keys);
        showActionKeys();
    });
    dialog->open();
}

void PlayerWindow::keyFromEditor(int key)
{
    // From the editor only the keys the table gives it: typing never
    // moves the player.
    const auto command = keytable::commandFor(key, true);
    if (command == practice::Command::OtherWindow)
        bringToFront(); // back from the editor
    else if (command)
        runCommand(*command);
}
