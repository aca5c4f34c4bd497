#include "modaldriver.h"
#include "testmain.h"
#include "vk.h"

#include "controlbutton.h"
#include "controlzones.h"
#include "qscreenwidget.h"
#include "media.h"
#include "qskinobject.h"
#include "systemtray.h"
#include "testmedia.h"
#include "textedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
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

// Opens the URLs given to QDesktopServices instead of a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class tst_VkWindow : public QObject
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
    std::unique_ptr<Vk> vk;
    ModalAnswers modalAnswers; // the message boxes the test answers
};

void tst_VkWindow::initTestCase()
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

void tst_VkWindow::cleanupTestCase()
{
    tray.stop();
    QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/skin")).removeRecursively();
}

void tst_VkWindow::init()
{
    // Each test starts with the windows at their first places.
    QSettings().remove(QStringLiteral("player/geometry"));
    QSettings().remove(QStringLiteral("editor/geometry"));
    vk = std::make_unique<Vk>();
    QVERIFY(QTest::qWaitForWindowExposed(vk.get()));
}

void tst_VkWindow::cleanup()
{
    // A transcript typed by a test is not the learner's: leave without the prompt.
    if (vk && vk->editor)
        vk->editor->findChild<QTextEdit*>()->document()->setModified(false);
    vk.reset();
    tray.stop();
    // Every message box the test meant to answer came up and was answered.
    const QString unanswered = modalAnswers.finish();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
}

void tst_VkWindow::answerNextBox(QMessageBox::StandardButton button, QString* text)
{
    modalAnswers.add({ModalDriver::answer(button, text)});
}

void tst_VkWindow::typeIntoEditor(const QString& text)
{
    auto* area = vk->editor->findChild<QTextEdit*>();
    area->moveCursor(QTextCursor::End);
    area->insertPlainText(text);
    QVERIFY(area->document()->isModified());
}

void tst_VkWindow::helpWithoutAHandlerDoesNotBlock()
{
    // Nothing can open the help here (the PATH is empty): the program shows
    // it in a window of its own, which does not hold up the player.
    vk->loadHelp();
    QPointer<QTextBrowser> help = vk->helpWindow;
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY2(help->toPlainText().contains(QStringLiteral("F1")), qPrintable(help->toPlainText().left(200)));
    QCOMPARE(help->source(), QUrl::fromLocalFile(QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html")));
    // Asked again: the same window comes to the front.
    vk->loadHelp();
    QCOMPARE(vk->helpWindow, help);
    help->close();
    QTRY_VERIFY(!help); // and it goes away when closed
}

void tst_VkWindow::helpOpensTheRightFile()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // The shipped help: HTML beside the program, with what a learner looks for.
    // By its absolute path: a relative one means nothing to a browser.
    const QString html = QStringLiteral(LENMOSS_PROGRAM_DIR "/help_lenmoss.html");
    QCOMPARE(Vk::helpFile(), html);
    vk->loadHelp();
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(html)});
    QVERIFY(!vk->helpWindow);
    QFile help(QStringLiteral("help_lenmoss.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    for (const char* needed : {"F1", "F5", "F9", "Space", "Set loop start", "Cancel loop", "Volume",
                               "Spell check", "听音查词", "文本比较", ".html", "tray"})
        QVERIFY2(text.contains(QString::fromUtf8(needed)), needed);

    // Where a Windows help file lies beside the program, that one is opened.
    QTemporaryDir other;
    QVERIFY(QDir::setCurrent(other.path()));
    QFile chm(QStringLiteral("help_lenmoss.CHM"));
    QVERIFY(chm.open(QIODevice::WriteOnly));
    chm.close();
    const QString chmPath = QFileInfo(chm).absoluteFilePath();
    QCOMPARE(Vk::helpFile(), chmPath);
    vk->actionHelp->trigger();
    QCOMPARE(recorder.urls.size(), 2);
    QCOMPARE(recorder.urls.last(), QUrl::fromLocalFile(chmPath));
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void tst_VkWindow::trayMenu()
{
    QCOMPARE(vk->trayIcon->contextMenu(), vk->trayMenu);
    const QList<QAction*> actions = vk->trayMenu->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Mi&nimize"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("&Restore"));
    QVERIFY(actions.at(2)->isSeparator());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("&Quit"));
    QCOMPARE(vk->trayIcon->toolTip(), vk->windowTitle());
    QVERIFY(!vk->trayIcon->icon().isNull());
    QVERIFY(vk->trayIcon->isVisible());
}

void tst_VkWindow::trayClicks_data()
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

void tst_VkWindow::trayClicks()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, hiddenBefore);
    QVERIFY(vk->openFile(clip));
    QTRY_VERIFY(!vk->media->isStopped());
    if (hiddenBefore) {
        vk->iconActivated(QSystemTrayIcon::Trigger);
        QVERIFY(vk->isHidden());
    }
    QSignalSpy played(vk.get(), &Vk::isPlay);
    vk->iconActivated(reason);
    QFETCH(bool, shownAfter);
    QFETCH(bool, playingAfter);
    QCOMPARE(vk->isVisible(), shownAfter);
    QCOMPARE(!vk->media->isStopped(), playingAfter);
    if (shownAfter)
        QVERIFY(!vk->isMinimized() && !vk->isFullScreen());
    // The play button follows: "play" is shown again when a click stopped playing.
    const bool stoppedNow = reason == QSystemTrayIcon::Trigger && !hiddenBefore;
    QCOMPARE(played.count(), stoppedNow ? 1 : 0);
    if (stoppedNow)
        QCOMPARE(played.at(0).at(0).toBool(), false);
}

void tst_VkWindow::minimizeKeepsPlaying()
{
    QVERIFY(vk->openFile(clip));
    QTRY_VERIFY(!vk->media->isStopped());
    vk->trayMinimize->trigger();
    QVERIFY(vk->isHidden());
    QTest::qWait(100);
    QVERIFY(!vk->media->isStopped()); // sound would go on with the window hidden
    vk->trayRestore->trigger();
    QVERIFY(vk->isVisible());
    QVERIFY(!vk->isMinimized());
}

void tst_VkWindow::contextMenu()
{
    vk->actionKeepAspectRatio->setChecked(false);
    QStringList seen;
    QTimer::singleShot(50, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            seen << (a->isSeparator() ? QStringLiteral("-")
                                      : a->text() + (a->isCheckable() ? (a->isChecked() ? QStringLiteral(" [x]")
                                                                                         : QStringLiteral(" [ ]"))
                                                                      : QString()));
        menu->close();
    });
    // A right click on the button strip reaches the window's menu.
    QWidget* strip = vk->controlButton;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), strip->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(strip, &event);
    QCOMPARE(seen, (QStringList{QStringLiteral("Open"), QStringLiteral("Open Recent"), QStringLiteral("-"),
                                QStringLiteral("Full Screen [ ]"),
                                QStringLiteral("-"), QStringLiteral("Keep Aspect Ratio [ ]"),
                                QStringLiteral("Show the Waveform [x]"), QStringLiteral("-"),
                                QStringLiteral("Sentence Drill"), QStringLiteral("-"), QStringLiteral("Help"),
                                QStringLiteral("-"), QStringLiteral("Quit")}));
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_VkWindow::fullScreenTakesTheFrameOffAndRereadsIt()
{
    QCOMPARE(vk->contentsMargins(), QMargins(6, 32, 6, 6));
    const QRect normal = vk->geometry();
    vk->actionFullscreen->setChecked(true);
    QTRY_VERIFY(vk->isFullScreen());
    QCOMPARE(vk->contentsMargins(), QMargins());
    QVERIFY(vk->mask().isEmpty());
    QCOMPARE(vk->windowOpacity(), 1.0);

    // Meanwhile the skin settings change; leaving full screen reads them.
    QFile settings(QCoreApplication::applicationDirPath() + QStringLiteral("/skin/skin.dat"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Skin]\nAlpha=0.5\nSkinpfad=skin/none.svg\n");
    settings.close();
    vk->actionFullscreen->setChecked(false);
    QTRY_VERIFY(!vk->isFullScreen());
    QCOMPARE(vk->contentsMargins(), QMargins()); // no template: no frame
    QVERIFY(qAbs(vk->windowOpacity() - 0.5) < 0.01);
    QTRY_COMPARE(vk->geometry(), normal);

    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Skin]\nAlpha=1\n");
    settings.close();
    vk->actionFullscreen->setChecked(true);
    QTRY_VERIFY(vk->isFullScreen());
    // Hidden from full screen and shown again from the tray: a normal,
    // framed window, and the action knows it.
    vk->iconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(vk->isHidden());
    vk->iconActivated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(vk->isVisible() && !vk->isFullScreen());
    QVERIFY(!vk->actionFullscreen->isChecked());
    QCOMPARE(vk->contentsMargins(), QMargins(6, 32, 6, 6));
}

void tst_VkWindow::closeHidesIntoTheTray()
{
    LENMOSS_REQUIRE(tray.isInstalled() ? QString()
                                       : QStringLiteral("needs the trayer system tray (tools/setup.sh installs it)"));
    QVERIFY2(tray.start(), "the trayer system tray did not take the tray");
    QVERIFY(vk->openFile(clip));
    QTRY_VERIFY(!vk->media->isStopped());
    vk->editor->show();
    QSignalSpy played(vk.get(), &Vk::isPlay);
    QVERIFY(!quitsWithin([this] { vk->close(); }, 300));
    QVERIFY(vk->isHidden());
    QVERIFY(vk->media->isStopped());
    QCOMPARE(played.count(), 1);
    QVERIFY(vk->editor->isVisible()); // the editor stays open
    // The context menu's "Quit" quits, as the tray's does.
    vk->iconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(vk->isVisible());
    QVERIFY(quitsWithin([this] { vk->actionQuit->trigger(); }));
}

void tst_VkWindow::closeWithoutATrayQuits()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(vk->openFile(clip));
    QTRY_VERIFY(!vk->media->isStopped());
    // An unsaved transcript: Cancel keeps everything as it was.
    typeIntoEditor(QStringLiteral("what I heard"));
    QString question;
    answerNextBox(QMessageBox::Cancel, &question);
    QVERIFY(!quitsWithin([this] { vk->close(); }));
    QVERIFY(question.contains(QStringLiteral("modified")));
    QVERIFY(vk->isVisible());
    QVERIFY(!vk->media->isStopped()); // still playing
    QVERIFY(vk->editor->isVisible()); // shown with the question
    // Discard: the program ends.
    answerNextBox(QMessageBox::Discard);
    QVERIFY(quitsWithin([this] { vk->close(); }));
    QVERIFY(vk->media->isStopped());
}

void tst_VkWindow::quitAsksAboutTheTranscript()
{
    // Nothing to save: "&Quit" ends the program at once.
    QVERIFY(quitsWithin([this] { vk->trayQuit->trigger(); }));
    // The right-click menu's "Quit" is the same: it asks first.
    typeIntoEditor(QStringLiteral("unsaved words"));
    QString question;
    answerNextBox(QMessageBox::Cancel, &question);
    QVERIFY(!quitsWithin([this] { vk->actionQuit->trigger(); }));
    QVERIFY(question.contains(QStringLiteral("modified")));
    answerNextBox(QMessageBox::Discard);
    QVERIFY(quitsWithin([this] { vk->actionQuit->trigger(); }));
    vk->editor->findChild<QTextEdit*>()->document()->setModified(false);

    QTemporaryDir dir;
    const QString transcript = dir.filePath(QStringLiteral("lesson.txt"));
    QVERIFY(vk->editor->saveDocumentAs(transcript));
    typeIntoEditor(QStringLiteral("\nthe second sentence"));
    QVERIFY(!vk->editor->isVisible());
    answerNextBox(QMessageBox::Cancel);
    QVERIFY(!quitsWithin([this] { vk->trayQuit->trigger(); }));
    QVERIFY(vk->editor->isVisible());

    answerNextBox(QMessageBox::Save);
    QVERIFY(quitsWithin([this] { vk->trayQuit->trigger(); }));
    QFile saved(transcript);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("the second sentence"));
}

void tst_VkWindow::escapeLeavesFullScreen()
{
    vk->actionFullscreen->setChecked(true);
    QTRY_VERIFY(vk->isFullScreen());
    QTest::keyClick(vk.get(), Qt::Key_Escape);
    QTRY_VERIFY(!vk->isFullScreen());
    QVERIFY(!vk->actionFullscreen->isChecked());
    QCOMPARE(vk->contentsMargins(), QMargins(6, 32, 6, 6)); // the frame is back
    QTest::keyClick(vk.get(), Qt::Key_Escape); // in a normal window: nothing
    QVERIFY(vk->isVisible() && !vk->isFullScreen());
}

void tst_VkWindow::shrinkingStopsWhereTheControlsStillFit()
{
    vk->resize(140, 80);
    QTRY_VERIFY(vk->width() > 140);
    QVERIFY(vk->controlButton->width() >= controlzones::minimumWidth);
    QVERIFY(vk->screenWidget->height() >= 120);
    // The frame's buttons keep clear of the icon and the title.
    QVERIFY(vk->width() >= vk->minimumSizeHint().width());
}

void tst_VkWindow::openDialogStartsWhereTheLastFileWas()
{
    QSettings().clear();
    QCOMPARE(Vk::openFolder(), QDir::homePath()); // nothing opened yet
    QVERIFY(vk->openFile(clip));
    QCOMPARE(Vk::openFolder(), QFileInfo(clip).absolutePath());
    // Another window, as after a restart: the same folder.
    vk.reset();
    vk = std::make_unique<Vk>();
    QCOMPARE(Vk::openFolder(), QFileInfo(clip).absolutePath());
    // A folder that has gone since: home again.
    QTemporaryDir gone;
    const QString inside = gone.filePath(QStringLiteral("x.mp4"));
    QFile::copy(clip, inside);
    QVERIFY(vk->openFile(inside));
    QVERIFY(gone.remove());
    QCOMPARE(Vk::openFolder(), QDir::homePath());
}

void tst_VkWindow::windowsOpenBesideEachOtherAndKeepTheirPlaces()
{
    // Room on the right of the player: the editor opens there, level with it.
    vk->move(20, 100);
    QTRY_COMPARE(vk->pos(), QPoint(20, 100));
    vk->on_actionEidtor();
    QVERIFY(vk->editor->isVisible());
    QTRY_COMPARE(vk->editor->pos(), QPoint(vk->frameGeometry().right() + 1, 100));
    QVERIFY(!vk->editor->frameGeometry().intersects(vk->frameGeometry()));

    // The learner puts both elsewhere; the next run opens them there.
    vk->setGeometry(60, 80, 700, 520);
    vk->editor->move(200, 500);
    QTRY_COMPARE(vk->editor->pos(), QPoint(200, 500));
    QTRY_COMPARE(vk->geometry(), QRect(60, 80, 700, 520));
    const QRect player = vk->geometry();
    vk.reset();
    vk = std::make_unique<Vk>();
    QCOMPARE(vk->geometry(), player);
    vk->on_actionEidtor();
    QTRY_COMPARE(vk->editor->pos(), QPoint(200, 500));
}

LENMOSS_TEST_MAIN(tst_VkWindow)
#include "tst_vkwindow.moc"
