#include "modaldriver.h"
#include "mediatime.h"
#include "testmain.h"
#include "playerwindow.h"
#include "freshplayer.h"

#include "buttonstrip.h"
#include "checkpane.h"
#include "controlzones.h"
#include "idlescreen.h"
#include "keytable.h"
#include "lessonresults.h"
#include "lessonstore.h"
#include "media.h"
#include "segmentslider.h"
#include "testmedia.h"
#include "textedit.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

// The player and the editor driven by the keyboard alone: each key goes to
// the window that has the keyboard, through the application as the X
// server's keys do (shortcuts, focus, open menus), never to a widget picked
// by the test.
class tst_Keyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeExerciseByKeysAlone();
    void tabWalksThePlayer();
    void menuFromTheKeyboard_data();
    void menuFromTheKeyboard();
    void menusShowEveryKey();
    void editorByKeys();

private:
    // A key pressed where the keyboard is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // The same from an event of its own, for a key that opens a menu or a
    // dialog and waits in it until the keys after it are pressed; true in
    // the flag once the press and all it did are over.
    static std::shared_ptr<bool> pressLater(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    static void type(const QString& text);
    // A window manager gives the keyboard back to the window a dialog
    // closed over; the test's X server has none, so the test does.
    static bool giveBackKeyboard(QWidget* to);
    // Opens the lesson from the idle screen's button and its dialog.
    bool openLesson(QString* why);
    // Every key shown in `menu` and its submenus.
    static QSet<int> keysShownIn(const QMenu* menu);

    TestMedia media;
    QString lesson; // four tones of subtitles: "One." to "Four."
    std::unique_ptr<PlayerWindow> window;
};

void tst_Keyboard::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* to = QGuiApplication::focusWindow();
    QVERIFY2(to, "no window has the keyboard");
    QTest::keyClick(to, key, modifiers);
}

std::shared_ptr<bool> tst_Keyboard::pressLater(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    auto over = std::make_shared<bool>(false);
    QTimer::singleShot(0, [key, modifiers, over] {
        press(key, modifiers);
        *over = true;
    });
    return over;
}

namespace {

// The menus that open while it lives, each noted (where, and every key it
// and its submenus show) and closed again at once, as Esc would: a menu
// opened with exec() holds the test's own code until it closes.
class MenuWatch : public QObject
{
public:
    struct Seen {
        QPoint at;
        QSet<int> keys;
    };
    explicit MenuWatch(std::function<QSet<int>(const QMenu*)> keysOf)
        : keys(std::move(keysOf))
    {
        qApp->installEventFilter(this);
    }
    ~MenuWatch() override { qApp->removeEventFilter(this); }
    QVector<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show && menu->isWindow()) {
            seen.append({menu->pos(), keys(menu)});
            QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Escape); });
        }
        return false;
    }

private:
    std::function<QSet<int>(const QMenu*)> keys;
};

} // namespace

bool tst_Keyboard::giveBackKeyboard(QWidget* to)
{
    to->activateWindow();
    return QTest::qWaitForWindowActive(to);
}

void tst_Keyboard::type(const QString& text)
{
    for (const QChar c : text) {
        QWindow* to = QGuiApplication::focusWindow();
        QVERIFY2(to, "no window has the keyboard");
        QTest::keyClick(to, c.toLatin1());
    }
}

QSet<int> tst_Keyboard::keysShownIn(const QMenu* menu)
{
    QSet<int> keys;
    for (const QAction* action : menu->actions()) {
        if (!action->shortcut().isEmpty())
            keys.insert(action->shortcut()[0].toCombined());
        if (action->menu())
            keys += keysShownIn(action->menu());
    }
    return keys;
}

void tst_Keyboard::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear(); // the learner's settings are not this test's
    media.write(QStringLiteral("lesson.srt"), "1\n00:00:00,500 --> 00:00:00,900\nOne.\n\n"
                                              "2\n00:00:01,200 --> 00:00:01,600\nTwo.\n\n"
                                              "3\n00:00:01,700 --> 00:00:02,100\nThree.\n\n"
                                              "4\n00:00:02,400 --> 00:00:02,800\nFour.\n\n");
    lesson = media.make(QStringLiteral("lesson.wav"), TestMedia::steppedTones(3.0), {});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
}

void tst_Keyboard::init()
{
    QFile::remove(media.path(QStringLiteral("lesson.wav.html"))); // the transcript of an earlier test
    window = freshPlayer();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void tst_Keyboard::cleanup()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (window && window->editor)
        window->editor->findChild<QTextEdit*>()->document()->setModified(false);
    window.reset();
}

bool tst_Keyboard::openLesson(QString* why)
{
    // With nothing open the Open button has the keyboard: Return presses it.
    if (!QTest::qWaitFor([this] { return QApplication::focusWidget() == window->idleScreen; }, 5000)) {
        *why = QStringLiteral("the Open button never had the keyboard");
        return false;
    }
    ModalDriver driver({ModalDriver::typeFileName(lesson)});
    pressLater(Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return driver.done() || !driver.failure().contains(QLatin1String("still waiting")); },
                         31000)
        || !driver.done()) {
        *why = driver.failure();
        return false;
    }
    if (!QTest::qWaitFor([this] { return window->media && window->media->currentPosition() > 0; }, 10000)) {
        *why = QStringLiteral("the lesson did not play");
        return false;
    }
    if (!giveBackKeyboard(window.get())) {
        *why = QStringLiteral("the player did not get the keyboard back");
        return false;
    }
    return true;
}

void tst_Keyboard::wholeExerciseByKeysAlone()
{
    QString why;
    QVERIFY2(openLesson(&why), qPrintable(why));
    Media* m = window->media;
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QVERIFY(sentence);

    // Sentences: two on, one back.
    press(Qt::Key_Down, Qt::AltModifier);
    press(Qt::Key_Down, Qt::AltModifier);
    QTRY_COMPARE(sentence->text(), QStringLiteral("2 / 4"));
    press(Qt::Key_Up, Qt::AltModifier);
    QTRY_COMPARE(sentence->text(), QStringLiteral("1 / 4"));

    // The loop's start a little later, and back.
    const int64_t in = m->markIn();
    press(Qt::Key_F2);
    QCOMPARE(m->markIn(), in + fileTime(0.1));
    press(Qt::Key_F1);
    QCOMPARE(m->markIn(), in);

    // F12: the editor, with the keyboard in its text.
    press(Qt::Key_F12);
    QTRY_VERIFY(window->editor->isVisible());
    auto* text = window->editor->findChild<QTextEdit*>();
    QTRY_COMPARE(QApplication::focusWidget(), text);
    text->clear();
    type(QStringLiteral("One"));
    press(Qt::Key_Return, Qt::ControlModifier); // the check
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QTRY_VERIFY2(pane->shownHtml().contains(QStringLiteral("100 %")), qPrintable(pane->shownHtml()));
    QVERIFY(text->toPlainText().endsWith(QStringLiteral("One")));

    // A hint from the Check menu: Alt+C and the entry's letter.
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    pressLater(Qt::Key_L); // Lesson Results…
    QTRY_VERIFY(window->editor->findChild<checking::LessonResultsDialog*>());
    QPointer<checking::LessonResultsDialog> results = window->editor->findChild<checking::LessonResultsDialog*>();
    QTRY_VERIFY(results->isActiveWindow());
    QVERIFY(results->findChild<QTextBrowser*>(QStringLiteral("results"))->toPlainText().contains(QStringLiteral("100 %")));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!results || !results->isVisible());

    // F12 again: back in the player, where Space stops and plays.
    giveBackKeyboard(window->editor);
    press(Qt::Key_F12);
    QTRY_VERIFY(window->isActiveWindow());
    const bool stopped = m->isStopped();
    press(Qt::Key_Space);
    QTRY_COMPARE(m->isStopped(), !stopped);

    // Ctrl+O: the Open dialog, from the player; Esc leaves it.
    ModalDriver cancel({[](QWidget* modal) {
        if (!qobject_cast<QFileDialog*>(modal))
            return false;
        QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
        return true;
    }});
    pressLater(Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY2_WITH_TIMEOUT(cancel.done(), qPrintable(cancel.failure()), 31000);
    QCOMPARE(window->media, m); // the lesson still open
}

void tst_Keyboard::tabWalksThePlayer()
{
    QString why;
    QVERIFY2(openLesson(&why), qPrintable(why));
    // The Open button gone, the keyboard is on the position bar; Tab then
    // goes along the strip one control at a time, and round again.
    QTRY_COMPARE(QApplication::focusWidget(), window->segmentSlider);
    ButtonStrip* strip = window->buttonStrip;
    const QVector<controlzones::Control> order = controlzones::tabOrder();
    QCOMPARE(order.size(), 17);
    QCOMPARE(order.first(), controlzones::Control::Speed);
    QCOMPARE(order.last(), controlzones::Control::Editor);
    for (controlzones::Control control : order) {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), strip);
        QCOMPARE(strip->focusedControl(), std::optional(control));
        // The control with the keyboard is framed in white.
        const QImage shown = strip->grab().toImage();
        const QRect frame = controlzones::controlRect(control, strip->width(), strip->height());
        const qreal ratio = shown.devicePixelRatio();
        QCOMPARE(shown.pixelColor(QPoint(frame.left() * ratio, frame.center().y() * ratio)), QColor(Qt::white));
    }
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->segmentSlider);
    press(Qt::Key_Tab, Qt::ShiftModifier); // back: the strip's last control
    QCOMPARE(strip->focusedControl(), std::optional(controlzones::Control::Editor));

    // Return presses the button with the keyboard: the editor shows.
    press(Qt::Key_Return);
    QTRY_VERIFY(window->editor->isVisible());
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), strip);

    // On the volume, Down and Up turn it a tenth, Space silences it.
    for (int i = 0; i < 17 && strip->focusedControl() != controlzones::Control::Volume; ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(strip->focusedControl(), std::optional(controlzones::Control::Volume));
    const double volume = strip->volume();
    press(Qt::Key_Down);
    QCOMPARE(strip->volume(), std::round(volume * 10 - 1) / 10);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(strip->volume(), std::round(volume * 10 + 1) / 10);
    press(Qt::Key_Space);
    QVERIFY(strip->isMuted());
    // On the loop's start, Space sets it where the recording is.
    for (int i = 0; i < 17 && strip->focusedControl() != controlzones::Control::MarkInHere; ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(strip->focusedControl(), std::optional(controlzones::Control::MarkInHere));
    Media* m = window->media;
    QTRY_VERIFY(m->currentPosition() > m->startPosition() + fileTime(0.3));
    const int64_t before = m->markIn();
    press(Qt::Key_Space);
    QVERIFY(m->markIn() > before);
    // Keys that are not the control's stay the player's: Home plays from
    // the beginning without marks.
    press(Qt::Key_Home);
    QTRY_COMPARE(m->markIn(), m->startPosition());
}

void tst_Keyboard::menuFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F10") << int(Qt::Key_F10) << 0;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("the Menu key") << int(Qt::Key_Menu) << 0;
}

void tst_Keyboard::menuFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The player's menu opens once, under the strip's left end.
    MenuWatch menus(keysShownIn);
    const auto over = pressLater(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(*over);
    QCOMPARE(menus.seen.size(), 1);
    const QPoint corner = window->buttonStrip->mapToGlobal(QPoint(0, window->buttonStrip->height()));
    QVERIFY2((menus.seen.first().at - corner).manhattanLength() < 40,
             qPrintable(QStringLiteral("at %1,%2, the strip's corner at %3,%4")
                            .arg(menus.seen.first().at.x())
                            .arg(menus.seen.first().at.y())
                            .arg(corner.x())
                            .arg(corner.y())));
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_Keyboard::menusShowEveryKey()
{
    using keytable::Command;
    QString why;
    QVERIFY2(openLesson(&why), qPrintable(why));
    // Every key of the player is beside its command in the player's menu
    // (but the menu's own, and Esc that leaves full screen: the menu shows
    // F11 for it).
    QSet<int> player;
    QSet<int> editor;
    for (const keytable::Binding& binding : keytable::bindings()) {
        if (binding.command == Command::ShowMenu || binding.command == Command::LeaveFullScreen)
            continue;
        player.insert(keytable::keyFor(binding.command, false));
        if (const int key = keytable::keyFor(binding.command, true))
            editor.insert(key);
    }
    QSet<int> inPlayer;
    {
        MenuWatch menus(keysShownIn);
        const auto over = pressLater(Qt::Key_F10);
        QTRY_VERIFY(*over);
        QCOMPARE(menus.seen.size(), 1);
        inPlayer = menus.seen.first().keys;
    }
    const auto names = [](const QSet<int>& keys) {
        QStringList list;
        for (int key : keys)
            list << QKeySequence(key).toString();
        list.sort();
        return list.join(QStringLiteral(", "));
    };
    QVERIFY2((player - inPlayer).isEmpty(), qPrintable(QStringLiteral("not in the menu: ") + names(player - inPlayer)));

    // The editor's menu bar shows those that work from the editor; Alt+P
    // opens its Player menu.
    press(Qt::Key_F12);
    QTRY_VERIFY(window->editor->isActiveWindow());
    press(Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), window->editor->playerMenu());
    QSet<int> inEditor;
    for (const QAction* action : window->editor->menuBar()->actions()) {
        if (action->menu())
            inEditor += keysShownIn(action->menu());
    }
    QVERIFY2((editor - inEditor).isEmpty(), qPrintable(QStringLiteral("not in the editor's menus: ")
                                                      + names(editor - inEditor)));
    // And the editor's own: Save As, the check and its hints.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_Return),
                                    QKeySequence(Qt::CTRL | Qt::Key_4), QKeySequence(Qt::Key_F12)})
        QVERIFY2(inEditor.contains(key[0].toCombined()), qPrintable(key.toString()));
    // An entry runs its command: Next Sentence, from the Player menu.
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QAction* next = nullptr;
    for (QAction* action : window->editor->playerMenu()->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Next Sentence"))
            next = action;
    }
    QVERIFY(next);
    next->trigger();
    QTRY_COMPARE(sentence->text(), QStringLiteral("1 / 4"));
}

void tst_Keyboard::editorByKeys()
{
    // F12 from the player: the editor's text has the keyboard. Tab types a
    // tab there; Ctrl+Tab leaves the text for the editor's other controls,
    // among which Tab and Shift+Tab move as usual.
    press(Qt::Key_F12);
    QTRY_VERIFY(window->editor->isActiveWindow());
    auto* text = window->editor->findChild<QTextEdit*>();
    QTRY_COMPARE(QApplication::focusWidget(), text);
    text->clear();
    type(QStringLiteral("a"));
    press(Qt::Key_Tab);
    type(QStringLiteral("b"));
    QCOMPARE(text->toPlainText(), QStringLiteral("a\tb"));
    press(Qt::Key_Tab, Qt::ControlModifier);
    QWidget* other = QApplication::focusWidget();
    QVERIFY(other && other != text && window->editor->isAncestorOf(other));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), text);
    QCOMPARE(text->toPlainText(), QStringLiteral("a\tb"));

    // F10 opens the menu bar's first menu.
    press(Qt::Key_F10);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title(), QStringLiteral("&File"));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Ctrl+Shift+S: Save As, the name typed into its dialog.
    const QString saved = media.path(QStringLiteral("typed by keys.html"));
    QFile::remove(saved);
    ModalDriver saveAs({ModalDriver::typeFileName(saved)});
    const auto over = pressLater(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY2_WITH_TIMEOUT(saveAs.done(), qPrintable(saveAs.failure()), 31000);
    QTRY_VERIFY(*over);
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(window->editor->currentFileName(), saved);
}

LENMOSS_TEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
