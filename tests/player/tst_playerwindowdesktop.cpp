#include "modaldriver.h"
#include "testmain.h"
#include "playerwindow.h"

#include "buttonstrip.h"
#include "controlzones.h"
#include "idlescreen.h"
#include "media.h"
#include "skinframe.h"
#include "systemtray.h"
#include "testmedia.h"
#include "textedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Runs `action` inside the application's own event loop, as in the
// program, and tells whether the program was asked to end (the loop then
// returns 0) within `ms`.
bool quitsWithin(const std::function<void()>& action, int ms = 1500)
{
    QTimer::singleShot(0, action);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    timeout.start(ms);
    return QCoreApplication::exec() == 0;
}

} // namespace

class tst_PlayerWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void helpWithoutAHandlerDoesNotBlock();
    void helpOpensTheRightFile();
    void trayMenu();
    void trayClicks_data();
    void trayClicks();
    void minimizeKeepsPlaying();
    void contextMenu();
    void fullScreenTakesTheFrameOffAndRereadsIt();
    void closeHidesIntoTheTray();
    void closeWithoutATrayQuits();
    void quitAsksAboutTheTranscript();
    void escapeLeavesFullScreen();
    void shrinkingStopsWhereTheControlsStillFit();
    void openDialogStartsWhereTheLastFileWas();
    void windowsOpenBesideEachOtherAndKeepTheirPlaces();

private:
    void typeIntoEditor(const QString& text);
    // Answers the next message box that comes up modally with `button`, and
    // notes its text in `text`.
    void answerNextBox(QMessageBox::StandardButton button, QString* text = nullptr);

    TestMedia media;
    QString clip;     // 4 s of pictures, no sound: nothing to disturb the sound tests
    SystemTray tray; // looks its program up before the PATH is emptied
    QTemporaryDir emptyPath;
    std::unique_ptr<PlayerWindow> window;
    ModalAnswers modalAnswers; // the message boxes the test answers
};

void tst_PlayerWindowDesktop::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear(); // the learner's settings are not this test's
    clip = media.make(QStringLiteral("clip.mp4"), TestMedia::testVideo(160, 120, 4.0),
                      {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p")});
    QVERIFY2(!clip.isEmpty(), qPrintable(media.lastError()));
    // No program on the PATH may open the help in this test: a browser
    // would pop up on a developer's desktop.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    // A frame of known sizes beside the executable, where the skin reads it.
    const QString skinDir = QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
    QVERIFY(QDir().mkpath(skinDir));
    QFile::copy(QStringLiteral(LENMOSS_PROGRAM_DIR "/skin/template.svg"), skinDir + QStringLiteral("/template.svg"));
    QFile settings(skinDir + QStringLiteral("/skin.dat"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Skin]\nAlpha=1\n");
    settings.close();
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
}

void tst_PlayerWindowDesktop::cleanupTestCase()
{
    tray.stop();
    QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/skin")).removeRecursively();
}

void tst_PlayerWindowDesktop::init()
{
    // Each test starts with the windows at their first places.
    QSettings().remove(QStringLiteral("player/geometry"));
    QSettings().remove(QStringLiteral("editor/geometry"));
    QSettings().setValue(QStringLiteral("editor/shown"), false); // shown only where a test shows it
    window = std::make_unique<PlayerWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_PlayerWindowDesktop::cleanup()
{
    // A transcript typed by a test is not the learner's: leave without the prompt.
    if (window && window->editor)
        window->editor->findChild<QTextEdit*>()->document()->setModified(false);
    window.reset();
    tray.stop();
    // Every message box the test meant to answer came up and was answered.
    const QString unanswered = modalAnswers.finish();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
}

void tst_PlayerWindowDesktop::answerNextBox(QMessageBox::StandardButton button, QString* text)
{
    modalAnswers.add({ModalDriver::answer(button, text)});
}

void tst_PlayerWindowDesktop::typeIntoEditor(const QString& text)
{
    auto* area = window->editor->findChild<QTextEdit*>();
    area->moveCursor(QTextCursor::End);
    area->insertPlainText(text);
    QVERIFY(area->document()->isModified());
}

void tst_PlayerWindowDesktop::helpWithoutAHandlerDoesNotBlock()
{
    // Nothing can open the help here (the PATH is empty): the program shows
    // it in a window of its own, which does not hold up the player.
    window->loadHelp();
    QTRY_VERIFY(window->helpWindow); // once the opener was not found
    QPointer<QTextBrowser> help = window->helpWindow;
    QTRY_VERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY2(help->toPlainText().contains(QStringLiteral("F1")), qPrintable(help->toPlainText().left(200)));
    QCOMPARE(help->source(), QUrl::fromLocalFile(QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html")));
    // Asked again: the same window comes to the front.
    window->loadHelp();
    QCOMPARE(window->helpWindow, help);
    help->close();
    QTRY_VERIFY(!help); // and it goes away when closed
}

void tst_PlayerWindowDesktop::helpOpensTheRightFile()
{
    // The desktop's opener (a stand-in for xdg-open on the PATH) is handed
    // the shipped help by its absolute path; where it fails (no browser
    // installed: it says so only by its exit code) our own window shows
    // the help instead.
    const QString opened = emptyPath.filePath(QStringLiteral("opened.txt"));
    const QString opener = emptyPath.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$LENMOSS_OPENED\"\nexit ${LENMOSS_OPENER_EXIT:-0}\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const auto removeOpener = qScopeGuard([opener, opened] {
        QFile::remove(opener);
        QFile::remove(opened);
        qunsetenv("LENMOSS_OPENER_EXIT");
    });
    qputenv("LENMOSS_OPENED", opened.toLocal8Bit());
    const auto openedUrls = [opened] {
        QFile file(opened);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                              : QStringList();
    };
    // The shipped help: HTML beside the program, with what a learner looks for.
    const QString html = QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html");
    QCOMPARE(PlayerWindow::helpFile(), html);
    window->loadHelp();
    QTRY_COMPARE(openedUrls(), QStringList{QUrl::fromLocalFile(html).toString()});
    QTRY_VERIFY2(!window->helpOpener, "the opener did not end"); // its success shows nothing of ours
    QVERIFY(!window->helpWindow);
    QFile help(QStringLiteral("help_lenmoss.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    for (const char* needed : {"F1", "F5", "F9", "Space", "Set loop start", "Cancel loop", "Volume",
                               "Spell check", "Look-up by sound", "Compare texts", ".html", "tray"})
        QVERIFY2(text.contains(QString::fromUtf8(needed)), needed);

    // The opener fails: our window, with the same page.
    qputenv("LENMOSS_OPENER_EXIT", "3");
    window->loadHelp();
    QTRY_COMPARE(openedUrls().size(), 2);
    QTRY_VERIFY(window->helpWindow && window->helpWindow->isVisible());
    QCOMPARE(window->helpWindow->source(), QUrl::fromLocalFile(html));
    window->helpWindow->close();
    qunsetenv("LENMOSS_OPENER_EXIT");

    // Where a Windows help file lies beside the program, that one is opened.
    QTemporaryDir other;
    QVERIFY(QDir::setCurrent(other.path()));
    QFile chm(QStringLiteral("help_lenmoss.CHM"));
    QVERIFY(chm.open(QIODevice::WriteOnly));
    chm.close();
    const QString chmPath = QFileInfo(chm).absoluteFilePath();
    QCOMPARE(PlayerWindow::helpFile(), chmPath);
    window->actionHelp->trigger();
    QTRY_COMPARE(openedUrls().size(), 3);
    QCOMPARE(openedUrls().last(), QUrl::fromLocalFile(chmPath).toString());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
}

void tst_PlayerWindowDesktop::trayMenu()
{
    QCOMPARE(window->trayIcon->contextMenu(), window->trayMenu);
    const QList<QAction*> actions = window->trayMenu->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Mi&nimize"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("&Restore"));
    QVERIFY(actions.at(2)->isSeparator());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("&Quit"));
    QCOMPARE(window->trayIcon->toolTip(), window->windowTitle());
    QVERIFY(!window->trayIcon->icon().isNull());
    QVERIFY(window->trayIcon->isVisible());
}

void tst_PlayerWindowDesktop::trayClicks_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("hiddenBefore");
    QTest::addColumn<bool>("shownAfter");
    QTest::addColumn<bool>("playingAfter");

    QTest::newRow("click on a shown window hides it and stops") << QSystemTrayIcon::Trigger << false << false << false;
    QTest::newRow("click on a hidden window shows it, still stopped")
        << QSystemTrayIcon::Trigger << true << true << false;
    QTest::newRow("double click: nothing") << QSystemTrayIcon::DoubleClick << false << true << true;
    QTest::newRow("double click, hidden: nothing") << QSystemTrayIcon::DoubleClick << true << false << false;
    QTest::newRow("middle click: nothing") << QSystemTrayIcon::MiddleClick << false << true << true;
    QTest::newRow("context request: nothing") << QSystemTrayIcon::Context << false << true << true;
}

void tst_PlayerWindowDesktop::trayClicks()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, hiddenBefore);
    QVERIFY(window->openFile(clip));
    QTRY_VERIFY(!window->media->isStopped());
    if (hiddenBefore) {
        window->iconActivated(QSystemTrayIcon::Trigger);
        QVERIFY(window->isHidden());
    }
    QSignalSpy played(window.get(), &PlayerWindow::playingShown);
    window->iconActivated(reason);
    QFETCH(bool, shownAfter);
    QFETCH(bool, playingAfter);
    QCOMPARE(window->isVisible(), shownAfter);
    QCOMPARE(!window->media->isStopped(), playingAfter);
    if (shownAfter)
        QVERIFY(!window->isMinimized() && !window->isFullScreen());
    // The play button follows: "play" is shown again when a click stopped playing.
    const bool stoppedNow = reason == QSystemTrayIcon::Trigger && !hiddenBefore;
    QCOMPARE(played.count(), stoppedNow ? 1 : 0);
    if (stoppedNow)
        QCOMPARE(played.at(0).at(0).toBool(), false);
}

void tst_PlayerWindowDesktop::minimizeKeepsPlaying()
{
    QVERIFY(window->openFile(clip));
    QTRY_VERIFY(!window->media->isStopped());
    window->trayMinimize->trigger();
    QVERIFY(window->isHidden());
    const int64_t hiddenAt = window->media->currentPosition(); // sound goes on with the window hidden
    QTRY_VERIFY2(window->media->currentPosition() > hiddenAt + 200000, "not playing with the window hidden");
    QVERIFY(!window->media->isStopped());
    window->trayRestore->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
}

void tst_PlayerWindowDesktop::contextMenu()
{
    window->actionKeepAspectRatio->setChecked(false);
    QStringList seen;
    QTimer::singleShot(50, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                seen << QStringLiteral("-");
                continue;
            }
            QString entry = a->text();
            if (a->isCheckable())
                entry += a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
            if (!a->shortcut().isEmpty())
                entry += QStringLiteral(" (%1)").arg(a->shortcut().toString());
            seen << entry;
        }
        menu->close();
    });
    // A right click on the button strip reaches the window's menu.
    QWidget* strip = window->buttonStrip;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), strip->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(strip, &event);
    // Every command, each with the key that does the same.
    QCOMPARE(seen, (QStringList{QStringLiteral("Open… (Ctrl+O)"), QStringLiteral("Open Recent"), QStringLiteral("-"),
                                QStringLiteral("Playback"), QStringLiteral("Loop"), QStringLiteral("Sentence Drill"),
                                QStringLiteral("Review (none due) (Ctrl+R)"), QStringLiteral("Progress… (Ctrl+P)"),
                                QStringLiteral("-"), QStringLiteral("Full Screen [ ] (F11)"),
                                QStringLiteral("Keep Aspect Ratio [ ]"), QStringLiteral("Show the Waveform [x]"),
                                QStringLiteral("Type in the Editor (F12)"), QStringLiteral("-"),
                                QStringLiteral("Preferences… (Ctrl+,)"), QStringLiteral("Help (Shift+F1)"),
                                QStringLiteral("-"), QStringLiteral("Quit (Ctrl+Q)")}));
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_PlayerWindowDesktop::fullScreenTakesTheFrameOffAndRereadsIt()
{
    QCOMPARE(window->contentsMargins(), QMargins(6, 32, 6, 6));
    const QRect normal = window->geometry();
    window->actionFullscreen->setChecked(true);
    QTRY_VERIFY(window->isFullScreen());
    QCOMPARE(window->contentsMargins(), QMargins());
    QVERIFY(window->mask().isEmpty());
    QCOMPARE(window->windowOpacity(), 1.0);

    // Meanwhile the skin settings change; leaving full screen reads them.
    QFile settings(QCoreApplication::applicationDirPath() + QStringLiteral("/skin/skin.dat"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Skin]\nAlpha=0.5\nSkinpfad=skin/none.svg\n");
    settings.close();
    window->actionFullscreen->setChecked(false);
    QTRY_VERIFY(!window->isFullScreen());
    QCOMPARE(window->contentsMargins(), QMargins()); // no template: no frame
    QVERIFY(qAbs(window->windowOpacity() - 0.5) < 0.01);
    QTRY_COMPARE(window->geometry(), normal);

    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Skin]\nAlpha=1\n");
    settings.close();
    window->actionFullscreen->setChecked(true);
    QTRY_VERIFY(window->isFullScreen());
    // Hidden from full screen and shown again from the tray: a normal,
    // framed window, and the action knows it.
    window->iconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(window->isHidden());
    window->iconActivated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(window->isVisible() && !window->isFullScreen());
    QVERIFY(!window->actionFullscreen->isChecked());
    QCOMPARE(window->contentsMargins(), QMargins(6, 32, 6, 6));
}

void tst_PlayerWindowDesktop::closeHidesIntoTheTray()
{
    LENMOSS_REQUIRE(tray.isInstalled() ? QString()
                                       : QStringLiteral("needs the trayer system tray (tools/setup.sh installs it)"));
    QVERIFY2(tray.start(), "the trayer system tray did not take the tray");
    QVERIFY(window->openFile(clip));
    QTRY_VERIFY(!window->media->isStopped());
    window->editor->show();
    QSignalSpy played(window.get(), &PlayerWindow::playingShown);
    QVERIFY(!quitsWithin([this] { window->close(); }, 300));
    QVERIFY(window->isHidden());
    QVERIFY(window->media->isStopped());
    QCOMPARE(played.count(), 1);
    QVERIFY(window->editor->isVisible()); // the editor stays open
    // The context menu's "Quit" quits, as the tray's does.
    window->iconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(window->isVisible());
    QVERIFY(quitsWithin([this] { window->actionQuit->trigger(); }));
}

void tst_PlayerWindowDesktop::closeWithoutATrayQuits()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(window->openFile(clip));
    QTRY_VERIFY(!window->media->isStopped());
    // An unsaved transcript (its first keystroke writes it; what follows
    // waits for the automatic save): Cancel keeps everything as it was.
    typeIntoEditor(QStringLiteral("I "));
    QTRY_VERIFY(QFileInfo::exists(window->editor->currentFileName()));
    QTRY_VERIFY(!window->editor->findChild<QTextEdit*>()->document()->isModified());
    typeIntoEditor(QStringLiteral("heard"));
    QString question;
    answerNextBox(QMessageBox::Cancel, &question);
    QVERIFY(!quitsWithin([this] { window->close(); }));
    QVERIFY(question.contains(QStringLiteral("modified")));
    QVERIFY(window->isVisible());
    QVERIFY(!window->media->isStopped()); // still playing
    QVERIFY(window->editor->isVisible()); // shown with the question
    // Discard: the program ends.
    answerNextBox(QMessageBox::Discard);
    QVERIFY(quitsWithin([this] { window->close(); }));
    QVERIFY(window->media->isStopped());
}

void tst_PlayerWindowDesktop::quitAsksAboutTheTranscript()
{
    // Nothing to save: "&Quit" ends the program at once.
    QVERIFY(quitsWithin([this] { window->trayQuit->trigger(); }));
    // So does Ctrl+Q, in the player or typed in the editor.
    QVERIFY(quitsWithin([this] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); }));
    QTextEdit* text = window->editor->findChild<QTextEdit*>();
    QVERIFY(quitsWithin([text] { QTest::keyClick(text, Qt::Key_Q, Qt::ControlModifier); }));
    QVERIFY(!text->document()->isModified()); // nothing typed
    // The right-click menu's "Quit" is the same: it asks first.
    typeIntoEditor(QStringLiteral("unsaved words"));
    QString question;
    answerNextBox(QMessageBox::Cancel, &question);
    QVERIFY(!quitsWithin([this] { window->actionQuit->trigger(); }));
    QVERIFY(question.contains(QStringLiteral("modified")));
    answerNextBox(QMessageBox::Discard);
    QVERIFY(quitsWithin([this] { window->actionQuit->trigger(); }));
    window->editor->findChild<QTextEdit*>()->document()->setModified(false);

    QTemporaryDir dir;
    const QString transcript = dir.filePath(QStringLiteral("lesson.txt"));
    QVERIFY(window->editor->saveDocumentAs(transcript));
    typeIntoEditor(QStringLiteral("\nthe second sentence"));
    QVERIFY(!window->editor->isVisible());
    answerNextBox(QMessageBox::Cancel);
    QVERIFY(!quitsWithin([this] { window->trayQuit->trigger(); }));
    QVERIFY(window->editor->isVisible());

    answerNextBox(QMessageBox::Save);
    QVERIFY(quitsWithin([this] { window->trayQuit->trigger(); }));
    QFile saved(transcript);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("the second sentence"));
}

void tst_PlayerWindowDesktop::escapeLeavesFullScreen()
{
    window->actionFullscreen->setChecked(true);
    QTRY_VERIFY(window->isFullScreen());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isFullScreen());
    QVERIFY(!window->actionFullscreen->isChecked());
    QCOMPARE(window->contentsMargins(), QMargins(6, 32, 6, 6)); // the frame is back
    QTest::keyClick(window.get(), Qt::Key_Escape); // in a normal window: nothing
    QVERIFY(window->isVisible() && !window->isFullScreen());
}

void tst_PlayerWindowDesktop::shrinkingStopsWhereTheControlsStillFit()
{
    window->resize(140, 80);
    QTRY_VERIFY(window->width() > 140);
    QVERIFY(window->buttonStrip->width() >= controlzones::minimumWidth);
    QVERIFY(window->idleScreen->height() >= 120);
    // The frame's buttons keep clear of the icon and the title.
    QVERIFY(window->width() >= window->minimumSizeHint().width());
}

void tst_PlayerWindowDesktop::openDialogStartsWhereTheLastFileWas()
{
    QSettings().clear();
    QCOMPARE(PlayerWindow::openFolder(), QDir::homePath()); // nothing opened yet
    QVERIFY(window->openFile(clip));
    QCOMPARE(PlayerWindow::openFolder(), QFileInfo(clip).absolutePath());
    // Another window, as after a restart: the same folder.
    window.reset();
    window = std::make_unique<PlayerWindow>();
    QCOMPARE(PlayerWindow::openFolder(), QFileInfo(clip).absolutePath());
    // A folder that has gone since: home again.
    QTemporaryDir gone;
    const QString inside = gone.filePath(QStringLiteral("x.mp4"));
    QFile::copy(clip, inside);
    QVERIFY(window->openFile(inside));
    QVERIFY(gone.remove());
    QCOMPARE(PlayerWindow::openFolder(), QDir::homePath());
}

void tst_PlayerWindowDesktop::windowsOpenBesideEachOtherAndKeepTheirPlaces()
{
    // Room on the right of the player: the editor opens there, level with it.
    window->move(20, 100);
    QTRY_COMPARE(window->pos(), QPoint(20, 100));
    window->toggleEditor();
    QVERIFY(window->editor->isVisible());
    QTRY_COMPARE(window->editor->pos(), QPoint(window->frameGeometry().right() + 1, 100));
    QVERIFY(!window->editor->frameGeometry().intersects(window->frameGeometry()));

    // The learner puts both elsewhere; the next run opens them there.
    window->setGeometry(60, 80, 700, 520);
    window->editor->move(200, 500);
    QTRY_COMPARE(window->editor->pos(), QPoint(200, 500));
    QTRY_COMPARE(window->geometry(), QRect(60, 80, 700, 520));
    const QRect player = window->geometry();
    window.reset();
    window = std::make_unique<PlayerWindow>();
    QCOMPARE(window->geometry(), player);
    window->toggleEditor();
    QTRY_COMPARE(window->editor->pos(), QPoint(200, 500));
}

LENMOSS_TEST_MAIN(tst_PlayerWindowDesktop)
#include "tst_playerwindowdesktop.moc"
