#include "playerwindow.h"

#include "accessiblecontrols.h"
#include "buttonstrip.h"
#include "controlbar.h"
#include "controlzones.h"
#include "glrenderwidget.h"
#include "dictationchecker.h"
#include "lessoncontroller.h"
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
#include <QTimer>

Q_LOGGING_CATEGORY(lcPlayer, "lenmoss.player")

namespace {

// One press of F1 to F4 moves a mark by a tenth of a second of media time,
// whatever the file's time base.
constexpr int64_t sharpStepMs = 100;

const QString openFolderKey = QStringLiteral("player/openFolder");
const QString playerGeometryKey = QStringLiteral("player/geometry");
const QString editorGeometryKey = QStringLiteral("editor/geometry");
const QString editorShownKey = QStringLiteral("editor/shown");
const QString speedSetting = QStringLiteral("player/speed");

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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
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
    connect(this, &PlayerWindow::recordingOpened, editor, &TextEdit::fileSaveDefault);
    connect(editor, &TextEdit::keyDelegate, this, &PlayerWindow::keyDelegateTrigger);
    lesson = new practice::LessonController({}, this);
    connect(lesson, &practice::LessonController::segmentChanged, this, &PlayerWindow::showSegment);
    connect(lesson, &practice::LessonController::playingChanged, this, &PlayerWindow::isPlay);
    connect(lesson, &practice::LessonController::noticed, this, &PlayerWindow::showNotice);
    connect(lesson, &practice::LessonController::continued, this, [this](int64_t at) {
        showNotice(tr("Continuing where you left off, at %1. Home: from the beginning.")
                       .arg(Media::formatTime(at - media->startPosition())));
    });
    setUpDrill();
    setUpWaveform();

    timingTimer = new QTimer(this);
    timingTimer->setInterval(250);
    connect(timingTimer, &QTimer::timeout, this, &PlayerWindow::refreshTiming);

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
    // The engine's threads stop before the picture they feed goes away.
    delete media;
    media = nullptr;
    delete timingTimer;
    delete glWidget;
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
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    glWidget = new GLRenderWidget(central);
    glWidget->setAccessibleName(tr("Picture"));
    glWidget->hide();
    idleScreen = new IdleScreen(central);
    connect(idleScreen, &IdleScreen::click, this, &PlayerWindow::on_actionOpen_activated);
    connect(idleScreen, &IdleScreen::doubleClick, this, &PlayerWindow::on_actionOpen_activated);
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
    elapsedLabel = new QLabel(controlBar);
    segmentSlider = new SegmentSlider(controlBar);
    segmentSlider->setEnabled(false);
    connect(segmentSlider, &SegmentSlider::valueChanged, this, &PlayerWindow::on_actionSeek);
    durationLabel = new QLabel(controlBar);
    buttonStrip = new ButtonStrip(controlBar);
    bar->addWidget(elapsedLabel, 0, 0, -1, 1, Qt::AlignLeft | Qt::AlignTop);
    bar->addWidget(segmentSlider, 0, 1, -1, 20, Qt::AlignTop);
    bar->addWidget(durationLabel, 0, 21, -1, 1, Qt::AlignRight | Qt::AlignTop);
    sentenceLabel = new QLabel(controlBar);
    sentenceLabel->setObjectName(QStringLiteral("sentenceLabel"));
    sentenceLabel->hide();
    bar->addWidget(sentenceLabel, 0, 22, -1, 1, Qt::AlignRight | Qt::AlignTop);
    bar->addWidget(buttonStrip, 1, 0, 1, -1, Qt::AlignTop);
    setCentralWidget(central);

    connect(buttonStrip, &ButtonStrip::playPause, this, &PlayerWindow::on_actionPlayPause);
    connect(buttonStrip, &ButtonStrip::setMarkInSignal, this, &PlayerWindow::on_actionMarkInSeek);
    connect(buttonStrip, &ButtonStrip::setMarkOut, this, &PlayerWindow::on_actionMarkOutSeek);
    connect(buttonStrip, &ButtonStrip::stop, this, &PlayerWindow::on_actionStop);
    connect(buttonStrip, &ButtonStrip::forward, this, &PlayerWindow::on_actionForward);
    connect(buttonStrip, &ButtonStrip::backward, this, &PlayerWindow::on_actionBackward);
    connect(buttonStrip, &ButtonStrip::resetMark, this, &PlayerWindow::on_actionMarkReset);
    connect(buttonStrip, &ButtonStrip::volumeChanged, this, &PlayerWindow::on_actionVolume);
    connect(buttonStrip, &ButtonStrip::resetMarkIn, this, &PlayerWindow::on_actionMarkInReset);
    connect(buttonStrip, &ButtonStrip::resetMarkOut, this, &PlayerWindow::on_actionMarkOutReset);
    connect(buttonStrip, &ButtonStrip::startSharpL, this, &PlayerWindow::on_actionMarkInSharpL);
    connect(buttonStrip, &ButtonStrip::startSharpR, this, &PlayerWindow::on_actionMarkInSharpR);
    connect(buttonStrip, &ButtonStrip::endSharpL, this, &PlayerWindow::on_actionMarkOutSharpL);
    connect(buttonStrip, &ButtonStrip::endSharpR, this, &PlayerWindow::on_actionMarkOutSharpR);
    connect(buttonStrip, &ButtonStrip::controlEditor, this, &PlayerWindow::toggleEditor);
    connect(buttonStrip, &ButtonStrip::speedMenu, this, &PlayerWindow::showSpeedMenu);
    connect(buttonStrip, &ButtonStrip::speedStep, this, [this](int steps) {
        setSpeed(speed + 0.1 * steps);
    });
    connect(this, &PlayerWindow::isPlay, buttonStrip, &ButtonStrip::playIcon);
}

void PlayerWindow::createActions()
{
    actionOpen = new QAction(tr("Open…"), this);
    connect(actionOpen, &QAction::triggered, this, &PlayerWindow::on_actionOpen_activated);
    showKey(actionOpen, keytable::Command::Open, false);
    actionFullscreen = new QAction(tr("Full Screen"), this);
    actionFullscreen->setCheckable(true);
    connect(actionFullscreen, &QAction::toggled, this, &PlayerWindow::on_actionFullscreen_toggled);
    connect(glWidget, &GLRenderWidget::windowClosed, actionFullscreen, &QAction::toggle);
    showKey(actionFullscreen, keytable::Command::FullScreen, false);
    actionKeepAspectRatio = new QAction(tr("Keep Aspect Ratio"), this);
    actionKeepAspectRatio->setCheckable(true);
    actionKeepAspectRatio->setChecked(true);
    connect(actionKeepAspectRatio, &QAction::toggled, glWidget, &GLRenderWidget::setVideoAspectRatio);
    actionHelp = new QAction(tr("Help"), this);
    connect(actionHelp, &QAction::triggered, this, &PlayerWindow::loadHelp);
    showKey(actionHelp, keytable::Command::Help, false);
    actionQuit = new QAction(tr("Quit"), this);
    connect(actionQuit, &QAction::triggered, this, &PlayerWindow::quitApplication);
    showKey(actionQuit, keytable::Command::Quit, false);
    // The editor's menus: the player's commands from there, the help, the end.
    editor->addProgramActions(actionHelp, actionQuit);
    connect(editor->playerMenu(), &QMenu::aboutToShow, this, [this] { fillEditorPlayerMenu(*editor->playerMenu()); });
}

QString PlayerWindow::openFolder()
{
    const QString folder = QSettings().value(openFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void PlayerWindow::on_actionOpen_activated()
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

    lesson->detach();
    notice->hide();
    delete media;
    media = nullptr;
    const bool anySize = GLRenderWidget::hasExtension(QStringLiteral("GL_EXT_texture_non_power_of_two"))
                         || GLRenderWidget::hasExtension(QStringLiteral("GL_ARB_texture_non_power_of_two"));
    media = new Media(this, !anySize);
    glWidget->setVideo(nullptr);
    glWidget->setVideo(media);
    connect(media, &Media::running, this, &PlayerWindow::updateRefreshTimerState);
    connect(media, &Media::paused, this, &PlayerWindow::updateRefreshTimerState);
    connect(media, &Media::error, this, &PlayerWindow::showError);
    media->setSpeed(speed);

    segmentSlider->setEnabled(true);
    idleScreen->hide();
    glWidget->show();
    emit isPlay(true);

    if (!media->open(fileName, 0, 0)) {
        backToIdle(); // the message is shown already; no transcript is touched
        return false;
    }
    // The editor shows this recording's transcript.
    emit recordingOpened(info.absoluteFilePath());
    // The lesson's marks and place are taken up before anything plays:
    // started first, the file's beginning was heard until they were.
    lesson->attach(media, info.absoluteFilePath());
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
        emit isPlay(false);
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
    timingTimer->stop();
    clearControls();
    showTitleFor(QString());
    glWidget->setVideo(nullptr);
    emit isPlay(false);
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

void PlayerWindow::updateRefreshTimerState()
{
    if (media && !media->isPaused() && !media->isStopped())
        timingTimer->start();
    else
        timingTimer->stop();
}

void PlayerWindow::refreshTiming()
{
    if (skipNextRefresh) {
        skipNextRefresh = false;
        return;
    }
    if (!media)
        return;
    const int64_t p = media->currentPosition();
    segmentSlider->setValue(lesson->span().fraction(p));
    // Time into the file, also for files whose stamps start late.
    elapsedLabel->setText(media->formatTime(p - media->startPosition()));
    controlBar->update();
}

void PlayerWindow::on_actionSeek(double f)
{
    if (!media)
        return;
    skipNextRefresh = true;
    lesson->clickSlider(f);
}

void PlayerWindow::on_actionMarkInSeek()
{
    lesson->markInHere();
}

void PlayerWindow::on_actionMarkOutSeek()
{
    lesson->markOutHere();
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
    // Tenths only, within the learner's range.
    const double rounded = std::round(std::clamp(wanted, slowestSpeed, fastestSpeed) * 10.0) / 10.0;
    speed = std::isfinite(rounded) ? rounded : 1.0;
    if (media)
        media->setSpeed(speed);
    buttonStrip->showSpeed(speed);
    QSettings().setValue(speedSetting, speed);
    mpris->setRate(speed);
}

void PlayerWindow::slower()
{
    setSpeed(speed - 0.1);
}

void PlayerWindow::faster()
{
    setSpeed(speed + 0.1);
}

void PlayerWindow::normalSpeed()
{
    setSpeed(1.0);
}

void PlayerWindow::showSpeedMenu(const QPoint& where)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("speedMenu"));
    for (int tenths = 5; tenths <= 15; ++tenths) {
        const double choice = tenths / 10.0;
        QAction* action = menu.addAction(QLocale().toString(choice, 'f', 1) + QChar(0x00d7));
        action->setCheckable(true);
        action->setChecked(tenths == std::lround(speed * 10));
        connect(action, &QAction::triggered, this, [this, choice] { setSpeed(choice); });
    }
    menu.exec(where);
}

void PlayerWindow::on_actionFromBeginning()
{
    lesson->fromBeginning();
    notice->hide();
}

void PlayerWindow::on_actionMarkReset()
{
    lesson->clearMarks();
}

void PlayerWindow::on_actionMarkInReset()
{
    lesson->loopToMarkIn();
}

void PlayerWindow::on_actionMarkOutReset()
{
    lesson->loopFromMarkOut();
}

void PlayerWindow::on_actionMarkInSharpL()
{
    lesson->nudgeMarkIn(-sharpStepMs);
}

void PlayerWindow::on_actionMarkInSharpR()
{
    lesson->nudgeMarkIn(sharpStepMs);
}

void PlayerWindow::on_actionMarkOutSharpL()
{
    lesson->nudgeMarkOut(-sharpStepMs);
}

void PlayerWindow::on_actionMarkOutSharpR()
{
    lesson->nudgeMarkOut(sharpStepMs);
}

void PlayerWindow::on_actionPlayPause()
{
    lesson->playOrStop();
}

void PlayerWindow::on_actionStop()
{
    lesson->detach();
    if (media) {
        media->stop();
        delete media;
        media = nullptr;
        clearControls();
    }
    glWidget->setVideo(nullptr);
    emit isPlay(false);
}

void PlayerWindow::on_actionForward()
{
    if (media)
        media->seekSeconds(30.0);
}

void PlayerWindow::on_actionBackward()
{
    if (media)
        media->seekSeconds(-30.0);
}

void PlayerWindow::on_actionVolume(double left, double right)
{
    if (media)
        media->setVolume(left, right);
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
    // The transcript beside its recording, unless the learner put it away.
    if (!editor || !editor->isHidden() || !QSettings().value(editorShownKey, true).toBool())
        return;
    placeEditor();
    editor->show();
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
    const PairPlacement placed =
        pairPlacement(frameGeometry(), editor->frameGeometry().size(), screen->availableGeometry());
    const auto put = [](QWidget* window, const QRect& frame) {
        const QSize margins = window->frameGeometry().size() - window->size();
        window->resize(frame.size() - margins);
        window->move(frame.topLeft());
    };
    if (placed.player != frameGeometry() && !isFullScreen() && !isMaximized())
        put(this, placed.player);
    put(editor, placed.editor);
    editorPlaced = true;
}

void PlayerWindow::pauseAfterFrame()
{
    if (!media)
        return;
    media->pause(false);
    disconnect(media, &Media::frameReady, this, &PlayerWindow::pauseAfterFrame);
}

void PlayerWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys that are not in the table belong to the system and to other windows.
    if (const auto command = keytable::commandFor(event->key() | int(event->modifiers()), false))
        runCommand(*command);
}

void PlayerWindow::runCommand(keytable::Command command)
{
    using C = keytable::Command;
    switch (command) {
    case C::PlayStop: on_actionPlayPause(); break;
    case C::Back30: on_actionBackward(); break;
    case C::Forward30: on_actionForward(); break;
    case C::FromBeginning: on_actionFromBeginning(); break;
    case C::LeaveFullScreen:
        if (actionFullscreen->isChecked())
            actionFullscreen->setChecked(false);
        break;
    case C::MarkInEarlier: on_actionMarkInSharpL(); break;
    case C::MarkInLater: on_actionMarkInSharpR(); break;
    case C::MarkOutEarlier: on_actionMarkOutSharpL(); break;
    case C::MarkOutLater: on_actionMarkOutSharpR(); break;
    case C::LoopToMarkIn: on_actionMarkInReset(); break;
    case C::MarkInHere: on_actionMarkInSeek(); break;
    case C::MarkOutHere: on_actionMarkOutSeek(); break;
    case C::LoopFromMarkOut: on_actionMarkOutReset(); break;
    case C::Slower: slower(); break;
    case C::Faster: faster(); break;
    case C::NormalSpeed: normalSpeed(); break;
    case C::NextSentence:
    case C::PreviousSentence:
    case C::SentenceAgain: stepSentence(command); break;
    case C::Open: on_actionOpen_activated(); break;
    case C::Quit: quitApplication(); break;
    case C::Help: loadHelp(); break;
    case C::FullScreen: actionFullscreen->toggle(); break;
    case C::ShowMenu: showMenuFromKeyboard(); break;
    case C::OtherWindow: showEditorForTyping(); break;
    case C::VolumeUp: buttonStrip->stepVolume(1); break;
    case C::VolumeDown: buttonStrip->stepVolume(-1); break;
    case C::Mute: buttonStrip->toggleMute(); break;
    }
}

void PlayerWindow::keyDelegateTrigger(int key)
{
    // From the editor only the keys the table gives it: typing never
    // moves the player.
    const auto command = keytable::commandFor(key, true);
    if (command == keytable::Command::OtherWindow)
        bringToFront(); // back from the editor
    else if (command)
        runCommand(*command);
}
