/*
 * The player's main window: it builds the picture cell and control bar, opens a file into a Media
 * that feeds the GL widget, and routes buttons, slider clicks and keys to marks, seeking and
 * speed. A quarter-second timer copies the position to the slider and elapsed label while playing.
 * Marks, position and drill sentence go to a LessonStore after a one-second quiet spell, every
 * twenty ticks, and before another file, stop or close, and come back when the file is opened
 * again. The transcript editor is a separate window that gets the file's path and hands back keys.
 */
#include "vk.h"

#include "controlbutton.h"
#include "controlwidget.h"
#include "controlzones.h"
#include "glrenderwidget.h"
#include "lessonstore.h"
#include "media.h"
#include "qscreenwidget.h"
#include "qseekslider.h"
#include "qskinobject.h"
#include "sentencedrill.h"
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
#include <QSettings>
#include <QTimer>

extern "C" {
#include <libswscale/swscale.h>
}

// Category for the player's warnings, such as a lesson store that failed to open or to save.
Q_LOGGING_CATEGORY(lcPlayer, "lenmoss.player")

namespace {

// One press of F1 to F4 moves a mark by a tenth of a second of media time,
// whatever the file's time base.
constexpr int64_t sharpStepMs = 100;

// QSettings keys: the last folder opened from, both windows' geometry and the playback speed.
const QString openFolderKey = QStringLiteral("player/openFolder");
const QString playerGeometryKey = QStringLiteral("player/geometry");
const QString editorGeometryKey = QStringLiteral("editor/geometry");
const QString speedSetting = QStringLiteral("player/speed");

} // namespace

Vk::Vk(QWidget* parent)
    : QMainWindow(parent)
{
    // Black window, white text, also behind the idle screen and the bar.
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QColor(0, 0, 0));
    pal.setBrush(QPalette::All, QPalette::WindowText, QColor(255, 255, 255));
    setPalette(pal);

    // Centred on the primary screen first; a saved geometry, where there is one, then overrides
    // that.
    resize(640, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.x() + desktop.width() / 2 - width() / 2,
             desktop.y() + desktop.height() / 2 - height() / 2);
    }
    restoreGeometry(QSettings().value(playerGeometryKey).toByteArray()); // where the learner left it

    // The layout comes first: the editor, the drill and the timers connect to widgets it makes,
    // and noticeTimer needs the notice label.
    buildLayout();
    editor = new TextEdit;
    editor->resize(610, 400);
    editor->hide();
    // True only when a saved editor geometry was restored; placeEditor then leaves its place
    // alone.
    editorPlaced = editor->restoreGeometry(QSettings().value(editorGeometryKey).toByteArray());
    connect(this, &Vk::setDirPath, editor, &TextEdit::fileSaveDefault);
    connect(editor, &TextEdit::keyDelegate, this, &Vk::keyDelegateTrigger);
    setUpDrill();
    setUpWaveform();

    timingTimer = new QTimer(this);
    // 250 ms: four refreshes a second, so twenty ticks make five seconds.
    timingTimer->setInterval(250);
    connect(timingTimer, &QTimer::timeout, this, &Vk::refreshTiming);

    lessons = std::make_unique<LessonStore>();
    if (!lessons->isOpen())
        qCWarning(lcPlayer) << "lesson data unavailable:" << lessons->errorString();
    lessonTimer = new QTimer(this);
    lessonTimer->setSingleShot(true);
    // Single shot restarted by each marking change, so a run of changes is saved once, a second
    // after the last.
    lessonTimer->setInterval(1000);
    connect(lessonTimer, &QTimer::timeout, this, &Vk::saveLesson);
    noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    noticeTimer->setInterval(6000);
    connect(noticeTimer, &QTimer::timeout, notice, &QWidget::hide);

    // After buildLayout, since the actions connect to glWidget and setSpeed writes to the control
    // button.
    createActions();
    setSpeed(QSettings().value(speedSetting, 1.0).toDouble()); // as the learner left it
    showTitleFor(QString());
    setAcceptDrops(true); // recordings and documents dropped on the window
    createTray();
    skin = new QSkinObject(this);
    skin->startSkinning();
}

Vk::~Vk()
{
    // Both windows open where they were, the next time.
    QSettings settings;
    settings.setValue(playerGeometryKey, saveGeometry());
    if (editor && editorPlaced)
        settings.setValue(editorGeometryKey, editor->saveGeometry());
    // Before media is deleted: saving reads the marks and position from it.
    saveLesson();
    // The engine's threads stop before the picture they feed goes away.
    delete media;
    media = nullptr;
    delete timingTimer;
    delete glWidget;
    delete editor; // a window of its own: nobody else ends it
    delete skin;
    delete trayMenu; // a menu without parent
}

void Vk::buildLayout()
{
    // The picture cell holds the video and the idle screen, one of them
    // seen at a time; the control bar lies below it.
    auto* central = new QWidget(this);
    // No margins or spacing, so the picture, the waveform and the bar touch.
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    glWidget = new GLRenderWidget(central);
    glWidget->hide();
    screenWidget = new QScreenWidget(central);
    connect(screenWidget, &QScreenWidget::click, this, &Vk::on_actionOpen_activated);
    connect(screenWidget, &QScreenWidget::doubleClick, this, &Vk::on_actionOpen_activated);
    controlWidget = new ControlWidget(central);
    // A child of the video widget: it lies over the picture and hides with it.
    notice = new QLabel(glWidget);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 170); color: white; padding: 6px; "
                                         "border-radius: 4px; }"));
    notice->setWordWrap(true);
    notice->move(12, 12);
    notice->hide();
    // Narrower than the strip's buttons need, they would lie on each other;
    // the picture keeps a little room above the bar.
    controlWidget->setMinimumWidth(controlzones::minimumWidth + 10);
    screenWidget->setMinimumHeight(120);
    waveformView = new waveform::WaveformView(central);
    waveformView->hide(); // until a recording with sound
    grid->addWidget(glWidget, 0, 0, 1, 1);
    grid->addWidget(screenWidget, 0, 0, 1, 1);
    grid->addWidget(waveformView, 1, 0, 1, -1);
    grid->addWidget(controlWidget, 2, 0, 1, -1);
    // Only the picture row grows; the waveform and the bar keep their own heights.
    grid->setRowStretch(0, 1);

    // One line with the elapsed time, the slider and the duration, and
    // the button strip across the whole width below it.
    auto* bar = new QGridLayout(controlWidget);
    bar->setContentsMargins(5, 8, 5, 5);
    elapsedLabel = new QLabel(controlWidget);
    seekSlider = new QSeekSlider(controlWidget);
    seekSlider->setEnabled(false);
    connect(seekSlider, &QSeekSlider::valueChanged, this, &Vk::on_actionSeek);
    durationLabel = new QLabel(controlWidget);
    controlButton = new ControlButton(controlWidget);
    // Columns: elapsed time 0, slider 1 to 20, duration 21, sentence 22; the buttons take row 1
    // across all of them.
    bar->addWidget(elapsedLabel, 0, 0, -1, 1, Qt::AlignLeft | Qt::AlignTop);
    bar->addWidget(seekSlider, 0, 1, -1, 20, Qt::AlignTop);
    bar->addWidget(durationLabel, 0, 21, -1, 1, Qt::AlignRight | Qt::AlignTop);
    sentenceLabel = new QLabel(controlWidget);
    sentenceLabel->setObjectName(QStringLiteral("sentenceLabel"));
    sentenceLabel->hide();
    bar->addWidget(sentenceLabel, 0, 22, -1, 1, Qt::AlignRight | Qt::AlignTop);
    bar->addWidget(controlButton, 1, 0, 1, -1, Qt::AlignTop);
    setCentralWidget(central);

    connect(controlButton, &ControlButton::playPause, this, &Vk::on_actionPlayPause);
    connect(controlButton, &ControlButton::setMarkInSignal, this, &Vk::on_actionMarkInSeek);
    connect(controlButton, &ControlButton::setMarkOut, this, &Vk::on_actionMarkOutSeek);
    connect(controlButton, &ControlButton::stop, this, &Vk::on_actionStop);
    connect(controlButton, &ControlButton::forward, this, &Vk::on_actionForward);
    connect(controlButton, &ControlButton::backward, this, &Vk::on_actionBackward);
    connect(controlButton, &ControlButton::resetMark, this, &Vk::on_actionMarkReset);
    connect(controlButton, &ControlButton::volumeChanged, this, &Vk::on_actionVolume);
    connect(controlButton, &ControlButton::resetMarkIn, this, &Vk::on_actionMarkInReset);
    connect(controlButton, &ControlButton::resetMarkOut, this, &Vk::on_actionMarkOutReset);
    connect(controlButton, &ControlButton::startSharpL, this, &Vk::on_actionMarkInSharpL);
    connect(controlButton, &ControlButton::startSharpR, this, &Vk::on_actionMarkInSharpR);
    connect(controlButton, &ControlButton::endSharpL, this, &Vk::on_actionMarkOutSharpL);
    connect(controlButton, &ControlButton::endSharpR, this, &Vk::on_actionMarkOutSharpR);
    connect(controlButton, &ControlButton::controlEditor, this, &Vk::on_actionEidtor);
    connect(controlButton, &ControlButton::speedMenu, this, &Vk::showSpeedMenu);
    // Steps are tenths and may be negative; setSpeed clamps and rounds the sum.
    connect(controlButton, &ControlButton::speedStep, this, [this](int steps) {
        setSpeed(speed + 0.1 * steps);
    });
    connect(this, &Vk::isPlay, controlButton, &ControlButton::playIcon);
}

void Vk::createActions()
{
    actionOpen = new QAction(tr("Open"), this);
    connect(actionOpen, &QAction::triggered, this, &Vk::on_actionOpen_activated);
    actionFullscreen = new QAction(tr("Full Screen"), this);
    actionFullscreen->setCheckable(true);
    connect(actionFullscreen, &QAction::toggled, this, &Vk::on_actionFullscreen_toggled);
    // Closing the video's own window flips the full screen action.
    connect(glWidget, &GLRenderWidget::windowClosed, actionFullscreen, &QAction::toggle);
    actionKeepAspectRatio = new QAction(tr("Keep Aspect Ratio"), this);
    actionKeepAspectRatio->setCheckable(true);
    actionKeepAspectRatio->setChecked(true);
    connect(actionKeepAspectRatio, &QAction::toggled, glWidget, &GLRenderWidget::setVideoAspectRatio);
    actionHelp = new QAction(tr("Help"), this);
    connect(actionHelp, &QAction::triggered, this, &Vk::loadHelp);
    actionQuit = new QAction(tr("Quit"), this);
    connect(actionQuit, &QAction::triggered, this, &Vk::quitApplication);
}

// The playable range of the open file. Callers must have a media: this reads it without a check.
MarkSpan Vk::span() const
{
    return {media->startPosition(), media->endPosition()};
}

QString Vk::openFolder()
{
    const QString folder = QSettings().value(openFolderKey).toString();
    // The home folder when nothing is kept or the kept folder is gone.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void Vk::on_actionOpen_activated()
{
    QStringList patterns;
    for (const QString& suffix : mediaSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    // A filter built from mediaSuffixes as "*.<suffix>" patterns; a cancelled dialog gives an
    // empty name, which openFile refuses.
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open File"), openFolder(),
        tr("Media (%1);;All files (*)").arg(patterns.join(QLatin1Char(' '))));
    openFile(fileName);
}

bool Vk::openFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return false; // whatever plays goes on
    // The next Open dialog starts here, also after a restart.
    QSettings().setValue(openFolderKey, info.absolutePath());

    // The old file's lesson is saved while its media and path still exist; the path is cleared so
    // nothing later is stored under it.
    saveLesson();
    lessonPath.clear();
    notice->hide();
    sentenceDrill->detach();
    delete media;
    media = nullptr;
    // The Media's second argument is true, with fast bilinear scaling, only when the GL offers
    // neither non-power-of-two texture extension; otherwise false with point scaling.
    const bool anySize = GLRenderWidget::hasExtension(QStringLiteral("GL_EXT_texture_non_power_of_two"))
                         || GLRenderWidget::hasExtension(QStringLiteral("GL_ARB_texture_non_power_of_two"));
    media = anySize ? new Media(this, false, SWS_POINT, AV_PIX_FMT_RGB24, 0, 0)
                    : new Media(this, true, SWS_FAST_BILINEAR, AV_PIX_FMT_RGB24, 0, 0);
    // The widget lets go of the old video before it takes the new one.
    glWidget->setVideo(nullptr);
    glWidget->setVideo(media);
    connect(media, &Media::running, this, &Vk::updateRefreshTimerState);
    connect(media, &Media::paused, this, &Vk::updateRefreshTimerState);
    connect(media, &Media::error, this, &Vk::showError);
    // Each change of the marks restarts the one-second save timer.
    connect(media, &Media::markingChanged, lessonTimer, qOverload<>(&QTimer::start));
    connect(media, &Media::markingChanged, this, &Vk::updateWaveformMarks);
    media->setSpeed(speed);

    seekSlider->resetMark();
    seekSlider->setEnabled(true);
    screenWidget->hide();
    glWidget->show();
    emit isPlay(true);

    if (!media->open(fileName, 0, 0)) {
        backToIdle(); // the message is shown already; no transcript is touched
        return false;
    }
    // The editor shows this recording's transcript.
    emit setDirPath(info.absoluteFilePath());
    media->start();
    lessonPath = info.absoluteFilePath();
    rememberRecent(lessonPath);
    showTitleFor(lessonPath);
    // The drill attaches before continueLesson, which resumes its sentence.
    sentenceDrill->attach(media, lessonPath);
    continueLesson();
    startWaveform();
    durationLabel->setText(media->formatTime(media->duration()));
    durationLabel->show();
    elapsedLabel->show();
    controlWidget->update();
    return true;
}

void Vk::showError(const QString& message)
{
    // Not modal: playback and typing in the editor go on behind it.
    if (errorBox)
        errorBox->close();
    errorBox = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    errorBox->setAttribute(Qt::WA_DeleteOnClose);
    errorBox->setWindowModality(Qt::NonModal);
    errorBox->show();
    // A media that stopped on the error shows the play icon again.
    if (media && media->isStopped())
        emit isPlay(false);
}

void Vk::backToIdle()
{
    sentenceDrill->detach();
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

void Vk::clearControls()
{
    seekSlider->resetMark();
    seekSlider->setValue(0.0);
    screenWidget->show();
    elapsedLabel->setText(QStringLiteral("00:00:00"));
    durationLabel->setText(QStringLiteral("00:00:00"));
    elapsedLabel->hide();
    durationLabel->hide();
    controlWidget->update();
}

// The refresh runs only while playing; paused or stopped, the labels keep their last values.
void Vk::updateRefreshTimerState()
{
    if (media && !media->isPaused() && !media->isStopped())
        timingTimer->start();
    else
        timingTimer->stop();
}

void Vk::refreshTiming()
{
    // Set by a slider click: the tick right after a seek is skipped, so the knob is not drawn back
    // at the position from before it.
    if (skipNextRefresh) {
        skipNextRefresh = false;
        return;
    }
    if (!media)
        return;
    const int64_t p = media->currentPosition();
    // Counted only while the timer runs; saveLesson resets the count, so a save for another reason
    // starts the five seconds over.
    if (++ticksSinceLessonSaved >= 20)
        saveLesson(); // every five seconds of playing: a crash loses little
    seekSlider->setValue(span().fraction(p));
    // Time into the file, also for files whose stamps start late.
    elapsedLabel->setText(media->formatTime(p - media->startPosition()));
    controlWidget->update();
}

void Vk::on_actionSeek(double f)
{
    if (!media)
        return;
    skipNextRefresh = true;
    // sliderClick chooses from the fraction, the current marks and the span whether to seek, move
    // a mark or do nothing; a moved mark takes its flag with it.
    const SliderClick click = sliderClick(f, media->markIn(), media->markOut(), span());
    switch (click.action) {
    case SliderClick::Seek:
        media->seek(click.position);
        break;
    case SliderClick::MoveMarkIn:
        media->setMarkInAt(click.position);
        seekSlider->setMarkInFlag(f);
        break;
    case SliderClick::MoveMarkOut:
        media->setMarkOutAt(click.position);
        seekSlider->setMarkOutFlag(f);
        break;
    case SliderClick::Nothing:
        break;
    }
}

void Vk::on_actionMarkInSeek()
{
    if (!media)
        return;
    const int64_t p = media->currentPosition();
    seekSlider->setMarkInFlag(span().fraction(p));
    media->setMarkInAt(p);
}

void Vk::on_actionMarkOutSeek()
{
    if (!media)
        return;
    const int64_t p = media->currentPosition();
    seekSlider->setMarkOutFlag(span().fraction(p));
    media->setMarkOutAt(p);
}

void Vk::saveLesson()
{
    // Any save stops the pending delayed one and restarts the tick count.
    lessonTimer->stop();
    ticksSinceLessonSaved = 0;
    if (!media || lessonPath.isEmpty() || !lessons)
        return;
    LessonState state;
    state.markIn = media->markIn();
    state.markOut = media->markOut();
    state.position = media->currentPosition();
    state.sentence = sentenceDrill->current();
    if (!lessons->save(lessonPath, state))
        qCWarning(lcPlayer) << "lesson state not kept:" << lessons->errorString();
}

void Vk::continueLesson()
{
    // The recording as the learner left it: marks and place. The file
    // changed since gives no state (it would point into other sound).
    std::optional<LessonState> state = lessons ? lessons->find(lessonPath) : std::nullopt;
    if (!state || !media)
        return;
    // Converted once to the units used now, and marked so, before the checks below compare them
    // with the span.
    if (state->inStreamUnits) {
        // Kept by an earlier version in the recording's own units.
        state->markIn = media->microsecondsFromStreamUnits(state->markIn);
        state->markOut = media->microsecondsFromStreamUnits(state->markOut);
        state->position = media->microsecondsFromStreamUnits(state->position);
        state->inStreamUnits = false;
    }
    const int64_t start = media->startPosition();
    const int64_t end = media->endPosition();
    const auto inside = [start, end](int64_t p) { return p >= start && p <= end; };
    // State outside the file's range, or with the marks crossed, is dropped whole.
    if (!inside(state->markIn) || !inside(state->markOut) || !inside(state->position)
        || state->markIn > state->markOut)
        return;
    // Example: a span of 0 to 60 s, marks at its ends and a position of 0 gives no notice; with
    // the position at 12 s the marks are set, the file seeks to 12 s and the notice shows that
    // time.
    const bool marked = state->markIn > start || state->markOut < end;
    if (!marked && state->position <= start)
        return; // nothing to take up
    media->setMarkInAt(state->markIn);
    media->setMarkOutAt(state->markOut);
    if (marked) {
        // Flags only for a real loop; an unmarked bar keeps its full-width band.
        seekSlider->setMarkInFlag(span().fraction(state->markIn));
        seekSlider->setMarkOutFlag(span().fraction(state->markOut));
    }
    if (state->position > start)
        media->seek(state->position);
    sentenceDrill->resume(state->sentence);
    lessonTimer->stop(); // as it was: nothing new to keep
    showNotice(tr("Continuing where you left off, at %1. Home: from the beginning.")
                   .arg(media->formatTime(state->position - start)));
}

void Vk::showNotice(const QString& text)
{
    // Over the picture, within it; long texts wrap.
    notice->setMaximumWidth(std::max(120, glWidget->width() - 24));
    notice->setText(text);
    notice->adjustSize();
    notice->show();
    notice->raise();
    // Restarted for each notice, so each one stays six seconds.
    noticeTimer->start();
}

void Vk::setSpeed(double wanted)
{
    // Tenths only, within the learner's range.
    const double rounded = std::round(std::clamp(wanted, slowestSpeed, fastestSpeed) * 10.0) / 10.0;
    speed = std::isfinite(rounded) ? rounded : 1.0;
    if (media)
        media->setSpeed(speed);
    controlButton->showSpeed(speed);
    QSettings().setValue(speedSetting, speed);
}

void Vk::slower()
{
    setSpeed(speed - 0.1);
}

void Vk::faster()
{
    setSpeed(speed + 0.1);
}

void Vk::normalSpeed()
{
    setSpeed(1.0);
}

void Vk::showSpeedMenu(const QPoint& where)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("speedMenu"));
    // Eleven entries, 0.5 to 1.5; the entry whose tenths equal the current speed's is ticked, so
    // 0.7 ticks the third.
    for (int tenths = 5; tenths <= 15; ++tenths) {
        const double choice = tenths / 10.0;
        QAction* action = menu.addAction(QLocale().toString(choice, 'f', 1) + QChar(0x00d7));
        action->setCheckable(true);
        action->setChecked(tenths == std::lround(speed * 10));
        connect(action, &QAction::triggered, this, [this, choice] { setSpeed(choice); });
    }
    // Runs modally until an entry is chosen or the menu closes; the menu then goes with this
    // scope.
    menu.exec(where);
}

void Vk::on_actionFromBeginning()
{
    if (!media)
        return;
    // The marks go back to the ends before the seek, and the notice that offered Home is hidden.
    on_actionMarkReset();
    media->seek(media->startPosition());
    notice->hide();
}

void Vk::on_actionMarkReset()
{
    if (!media)
        return;
    media->setMarkInAt(media->startPosition());
    media->setMarkOutAt(media->endPosition());
    seekSlider->resetMark();
}

void Vk::on_actionMarkInReset()
{
    // Example: a span of 0 to 60 s and mark in at 15 s gives f 0.25 and a new loop from 0 to 15 s.
    // At each step mark in stays no later than mark out.
    if (!media || media->markIn() == media->startPosition())
        return;
    // The new loop runs from the beginning to the old mark in.
    const MarkSpan s = span();
    const double f = s.fraction(media->markIn());
    media->setMarkInAt(s.start);
    media->setMarkOutAt(s.position(f));
    seekSlider->setMarkInFlag(0.0);
    seekSlider->setMarkOutFlag(f);
}

void Vk::on_actionMarkOutReset()
{
    // Example: mark out at 45 s in 0 to 60 s gives f 0.75: playback jumps to 45 s and the loop
    // becomes 45 to 60 s. Mark out moves to the end before mark in moves up, so mark in never
    // passes it.
    if (!media || media->markOut() == media->endPosition())
        return;
    // The new loop runs from the old mark out to the end, from its start.
    const MarkSpan s = span();
    const double f = s.fraction(media->markOut());
    media->seek(s.position(f));
    media->setMarkOutAt(s.end);
    media->setMarkInAt(s.position(f));
    seekSlider->setMarkOutFlag(1.0);
    seekSlider->setMarkInFlag(f);
}

void Vk::moveMarkIn(int64_t milliseconds)
{
    if (!media)
        return;
    // Milliseconds to the microseconds the marks use: 100 ms is 100000.
    const int64_t to = media->markIn() + milliseconds * 1000;
    seekSlider->setMarkInFlag(span().fraction(to)); // the flag from the unclamped value
    media->setMarkInAt(to);
}

void Vk::moveMarkOut(int64_t milliseconds)
{
    if (!media)
        return;
    const int64_t to = media->markOut() + milliseconds * 1000;
    seekSlider->setMarkOutFlag(span().fraction(to));
    media->setMarkOutAt(to);
}

void Vk::on_actionMarkInSharpL()
{
    moveMarkIn(-sharpStepMs);
}

void Vk::on_actionMarkInSharpR()
{
    moveMarkIn(sharpStepMs);
}

void Vk::on_actionMarkOutSharpL()
{
    moveMarkOut(-sharpStepMs);
}

void Vk::on_actionMarkOutSharpR()
{
    moveMarkOut(sharpStepMs);
}

void Vk::on_actionPlayPause()
{
    if (!media)
        return;
    // Any state but stopped plays on as stopped; a stopped media plays again.
    if (!media->isStopped()) {
        media->play(false); // stops, keeping the position
        emit isPlay(false);
    } else {
        media->play(true);
        emit isPlay(true);
    }
}

void Vk::on_actionStop()
{
    // Saved before the path is cleared and the media deleted; the controls are cleared only when
    // something was open.
    saveLesson();
    lessonPath.clear();
    if (media) {
        media->stop();
        delete media;
        media = nullptr;
        clearControls();
    }
    glWidget->setVideo(nullptr);
    emit isPlay(false);
}

void Vk::on_actionForward()
{
    if (media)
        media->seekSeconds(30.0);
}

void Vk::on_actionBackward()
{
    if (media)
        media->seekSeconds(-30.0);
}

void Vk::on_actionVolume(double left, double right)
{
    if (media)
        media->setVolume(left, right);
}

void Vk::on_actionEidtor()
{
    if (!editor)
        return;
    // Placed before it first shows, then shown or hidden by the flip.
    if (editor->isHidden())
        placeEditor();
    editor->setVisible(editor->isHidden());
}

void Vk::placeEditor()
{
    // The first time, beside the player where the screen allows; after
    // that where the learner put it.
    if (editorPlaced)
        return;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // editorPlacement picks a spot from the player's frame, the editor's size and the screen's
    // free area.
    const QRect placed = editorPlacement(frameGeometry(), editor->frameGeometry().size(), screen->availableGeometry());
    editor->move(placed.topLeft());
    editorPlaced = true;
}

void Vk::pauseAfterFrame()
{
    if (!media)
        return;
    media->pause(false);
    // It runs once per connection: after pausing it disconnects itself from frameReady.
    disconnect(media, &Media::frameReady, this, &Vk::pauseAfterFrame);
}

void Vk::keyPressEvent(QKeyEvent* event)
{
    // The speed keys, here and in the editor.
    if (event->modifiers() == Qt::ControlModifier && speedKey(event->key() | int(Qt::ControlModifier)))
        return;
    // The drill's keys, here and in the editor.
    if (event->modifiers() == Qt::AltModifier && drillKey(event->key() | int(Qt::AltModifier)))
        return;
    // Other keys with any modifier belong to the system and to other windows.
    if (event->modifiers() != Qt::NoModifier)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (actionFullscreen->isChecked())
            actionFullscreen->setChecked(false);
        break;
    case Qt::Key_Space: on_actionPlayPause(); break;
    // Left goes back 30 s, Right on 30 s, Home to the beginning with the marks reset; F1 to F4
    // nudge the marks, F6 to F9 set or reset them.
    case Qt::Key_Left:
        if (media)
            media->seekSeconds(-30.0);
        break;
    case Qt::Key_Right: on_actionForward(); break;
    case Qt::Key_Home: on_actionFromBeginning(); break;
    case Qt::Key_F1: on_actionMarkInSharpL(); break;
    case Qt::Key_F2: on_actionMarkInSharpR(); break;
    case Qt::Key_F3: on_actionMarkOutSharpL(); break;
    case Qt::Key_F4: on_actionMarkOutSharpR(); break;
    case Qt::Key_F5: on_actionPlayPause(); break;
    case Qt::Key_F6: on_actionMarkInReset(); break;
    case Qt::Key_F7: on_actionMarkInSeek(); break;
    case Qt::Key_F8: on_actionMarkOutSeek(); break;
    case Qt::Key_F9: on_actionMarkOutReset(); break;
    default: break;
    }
}

bool Vk::speedKey(int combination)
{
    const int control = int(Qt::ControlModifier);
    if (combination == (control | Qt::Key_BracketLeft))
        slower();
    else if (combination == (control | Qt::Key_BracketRight))
        faster();
    else if (combination == (control | Qt::Key_Backslash))
        normalSpeed();
    else
        return false;
    return true;
}

void Vk::keyDelegateTrigger(int key)
{
    // Only F1 to F5, the speed keys and the drill's reach the player from the editor:
    // typing never moves it.
    if (speedKey(key) || drillKey(key))
        return;
    switch (key) {
    case Qt::Key_F1: on_actionMarkInSharpL(); break;
    case Qt::Key_F2: on_actionMarkInSharpR(); break;
    case Qt::Key_F3: on_actionMarkOutSharpL(); break;
    case Qt::Key_F4: on_actionMarkOutSharpR(); break;
    case Qt::Key_F5: on_actionPlayPause(); break;
    default: break;
    }
}
