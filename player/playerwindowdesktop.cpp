// The main window's life beside playing: the tray icon, the desktop's
// media controls and screen saver, the help, full screen and closing.

#include "playerwindow.h"

#include "buttonstrip.h"
#include "lessoncontroller.h"
#include "media.h"
#include "mprisservice.h"
#include "screensaverinhibitor.h"
#include "sentencedrill.h"
#include "skinframe.h"
#include "textedit.h"
#include "helppage.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTextBrowser>
#include <QUrl>

void PlayerWindow::createTray()
{
    trayMinimize = new QAction(tr("Mi&nimize"), this);
    connect(trayMinimize, &QAction::triggered, this, &QWidget::hide);
    trayRestore = new QAction(tr("&Restore"), this);
    connect(trayRestore, &QAction::triggered, this, &PlayerWindow::restoreWindow);
    trayQuit = new QAction(tr("&Quit"), this);
    connect(trayQuit, &QAction::triggered, this, &PlayerWindow::quitApplication);

    trayMenu = new QMenu;
    trayMenu->addAction(trayMinimize);
    trayMenu->addAction(trayRestore);
    trayMenu->addSeparator();
    trayMenu->addAction(trayQuit);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayMenu);
    trayIcon->setIcon(QIcon(QStringLiteral("./skin/default/images/quorvantel.png")));
    trayIcon->setToolTip(windowTitle());
    trayIcon->show();
    connect(trayIcon, &QSystemTrayIcon::activated, this, &PlayerWindow::iconActivated);
}

void PlayerWindow::setUpDesktopServices()
{
    using desktop::MprisService;
    mpris = new MprisService(this);
    mpris->setRateRange(practice::LessonController::slowestSpeed, practice::LessonController::fastestSpeed);
    mpris->setPositionSource([this] { return media ? lesson->position() - media->startPosition() : 0; });
    connect(this, &PlayerWindow::playingShown, mpris, &MprisService::setPlaying);
    // The volume as heard, from the start (not the bus's 1.0 until the
    // knob first moves).
    mpris->setVolume(lesson->volume());
    connect(buttonStrip, &ButtonStrip::volumeChanged, mpris, [this](double left, double) { mpris->setVolume(left); });
    connect(mpris, &MprisService::raiseRequested, this, &PlayerWindow::bringToFront);
    connect(mpris, &MprisService::quitRequested, this, &PlayerWindow::quitApplication);
    using practice::Command;
    connect(mpris, &MprisService::playPauseRequested, this, [this] { runCommand(Command::PlayPause); });
    connect(mpris, &MprisService::playRequested, this, [this] { runCommand(Command::Play); });
    connect(mpris, &MprisService::pauseRequested, this, [this] { runCommand(Command::Pause); });
    // Stop pauses at the beginning, told as stopped: play then starts from
    // there, as MPRIS clients expect. The recording stays open (a media
    // key should never close it).
    connect(mpris, &MprisService::stopRequested, this, [this] {
        if (!media)
            return;
        runCommand(Command::Pause);
        runCommand(Command::FromBeginning);
        mpris->setStopped();
    });
    connect(mpris, &MprisService::nextRequested, this, [this] { runCommand(Command::NextSentence); });
    // Previous always does something, as a pedal's press should: on the
    // first sentence that sentence again; before it, the drill starts.
    connect(mpris, &MprisService::previousRequested, this, [this] {
        const drill::SentenceDrill* drilled = lesson->drill();
        if (drilled->current() == 0) {
            runCommand(Command::SentenceAgain);
            return;
        }
        runCommand(Command::PreviousSentence);
        if (drilled->current() < 0)
            runCommand(Command::NextSentence);
    });
    connect(mpris, &MprisService::seekRequested, this, [this](qint64 offset) {
        if (!media)
            return;
        lesson->seekTo(media->currentPosition() + offset);
        mpris->jumped(mpris->position());
    });
    connect(mpris, &MprisService::positionRequested, this, [this](qint64 at) {
        if (!media || at < 0 || at > media->duration())
            return; // past the end: ignored, as MPRIS clients expect
        lesson->seekTo(media->startPosition() + at);
        mpris->jumped(at);
    });
    connect(mpris, &MprisService::openRequested, this, [this](const QString& path) { openPaths({path}); });
    connect(mpris, &MprisService::rateRequested, this, &PlayerWindow::setSpeed);
    // LoopStatus: the segment's loop; while a sentence is drilled, the
    // drill's Repeat (Always or Once), kept as a choice from its menu is.
    const auto tellLoop = [this] { mpris->setLooping(lesson->isLooping()); };
    connect(mpris, &MprisService::loopRequested, this, [this, tellLoop](bool loop) {
        lesson->setLooping(loop);
        saveDrillSettings();
        tellLoop();
    });
    connect(lesson->drill(), &drill::SentenceDrill::settingsChanged, mpris, tellLoop);
    connect(lesson, &practice::LessonController::segmentChanged, mpris, tellLoop);
    connect(lesson, &practice::LessonController::sentenceChanged, mpris, tellLoop);
    connect(mpris, &MprisService::volumeRequested, buttonStrip, &ButtonStrip::setVolume);
    // Whether there is a sentence to step to: known once the sentences are
    // found, before any step (Previous, too, starts the drill).
    const auto canStep = [this] {
        const bool any = lesson->drill()->count() > 0;
        mpris->setCanStep(any, any);
    };
    connect(lesson, &practice::LessonController::segmentChanged, mpris, canStep);
    connect(lesson, &practice::LessonController::sentenceChanged, mpris, canStep);

    // The screen stays on while a video plays (a recording of sound alone
    // lets it sleep: the learner listens).
    screenSaver = new desktop::ScreenSaverInhibitor(this);
    connect(this, &PlayerWindow::playingShown, this, &PlayerWindow::keepScreenOn);
}

void PlayerWindow::keepScreenOn(bool playing)
{
    // Asked as the recording opens too: only then is it known to have pictures.
    screenSaver->setInhibited(playing && media && media->hasPictures(), tr("Playing a video"));
}

void PlayerWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return; // the context menu opens by itself
    if (isHidden()) {
        restoreWindow();
        return;
    }
    holdPlayback();
    hide();
}

void PlayerWindow::holdPlayback()
{
    lesson->hold();
}

void PlayerWindow::restoreWindow()
{
    // A window hidden while full screen comes back as it went, but with the
    // action's state and the frame in step with it.
    if (actionFullscreen->isChecked())
        actionFullscreen->setChecked(false);
    showNormal();
    raise();
    activateWindow();
}

QString PlayerWindow::helpFile()
{
    // By its absolute path: a browser handed "./help_lenmoss.html" looks for
    // it in its own working folder, not in ours.
    const QFileInfo chm(QStringLiteral("help_lenmoss.CHM"));
    // The page in the session's language: its name is translated.
    const QString page = tr("help_lenmoss.html");
    const QFileInfo html(QFileInfo::exists(page) ? page : QStringLiteral("help_lenmoss.html"));
    // With the learner's own keys, a copy that shows them.
    return chm.exists() ? chm.absoluteFilePath() : helppage::pageFor(html.absoluteFilePath());
}

void PlayerWindow::loadHelp()
{
    const QUrl page = QUrl::fromLocalFile(helpFile());
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Handed to xdg-open, the page may still show nowhere: openUrl() says
    // yes as soon as the opener starts, and the opener fails later where
    // no browser is installed. It is started here, and its failure shows
    // the help in our own window. Not a child: a browser it starts
    // outlives the player.
    auto* opener = new QProcess;
    helpOpener = opener;
    connect(opener, &QProcess::finished, this, [this, opener](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            showHelpWindow();
    });
    connect(opener, &QProcess::errorOccurred, this, [this, opener](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        showHelpWindow();
    });
    opener->start(QStringLiteral("xdg-open"), {page.toString()});
#else
    if (!QDesktopServices::openUrl(page))
        showHelpWindow();
#endif
}

void PlayerWindow::showHelpWindow()
{
    // The HTML help in the session's language, from the program's folder
    // whatever the working folder is.
    if (!helpWindow) {
        QString page = helpFile();
        if (!page.endsWith(QLatin1String(".html")))
            page = QFileInfo(page).absolutePath() + QStringLiteral("/help_lenmoss.html");
        helpWindow = new QTextBrowser;
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->setOpenExternalLinks(true);
        helpWindow->setWindowTitle(tr("Lenmoss Help"));
        helpWindow->resize(720, 640);
        helpWindow->setSource(QUrl::fromLocalFile(page));
    }
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

void PlayerWindow::setFullScreen(bool on)
{
    // Full screen has no frame; leaving it reads the skin's settings again.
    if (on) {
        skin->stopSkinning();
        showFullScreen();
    } else {
        showNormal();
        skin->startSkinning();
    }
}

bool PlayerWindow::confirmQuit()
{
    if (!editor)
        return true;
    placeEditor(); // the question may show it
    return editor->confirmClose();
}

void PlayerWindow::offerRecovery()
{
    if (!editor || editor->offerRecovery() == 0)
        return;
    placeEditor();
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void PlayerWindow::quitApplication()
{
    if (confirmQuit())
        QCoreApplication::quit();
}

void PlayerWindow::closeEvent(QCloseEvent* event)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The program lives on in the tray; the window only hides.
        holdPlayback();
        event->accept();
        return;
    }
    // Without a tray nothing could bring the window back: closing it ends
    // the program, once the transcript is safe.
    if (!confirmQuit()) {
        event->ignore();
        return;
    }
    holdPlayback();
    event->accept();
    QCoreApplication::quit();
}
