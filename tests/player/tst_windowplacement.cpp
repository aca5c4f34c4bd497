/*
 * Checks two placement functions against tables of rectangles. pairPlacement takes the player's
 * frame, the size the editor wants and the screen, and gives back a frame for each window.
 * roomForEditor takes the player's contents and the editor's frame, and gives back the margins the
 * picture leaves free for the editor. Each row is compared exactly, and then a rule that holds for
 * every row is checked: both windows lie on the screen and apart, and what is left of the contents
 * is clear of the editor.
 */
#include "testmain.h"
#include "windowplacement.h"

#include <QTest>

class tst_WindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void bothSeenWhole_data();
    void bothSeenWhole();
    void roomLeftForTheEditor_data();
    void roomLeftForTheEditor();
};

void tst_WindowPlacement::bothSeenWhole_data()
{
    QTest::addColumn<QRect>("player");
    QTest::addColumn<QSize>("editor");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placedPlayer");
    QTest::addColumn<QRect>("placedEditor");
    const QRect wide(0, 0, 1920, 1080);
    const QRect laptop(0, 0, 1280, 800);
    // The player ends at 100 + 640 = 740, so the editor starts at 740 on the same top, 100, and
    // ends at 1350, within 1920.
    QTest::newRow("room on the right") << QRect(100, 100, 640, 480) << QSize(610, 400) << wide
                                       << QRect(100, 100, 640, 480) << QRect(740, 100, 610, 400);
    // Right of the player only 1920 - 1840 = 80 px are free, too few for 610, so the editor goes
    // left: 1200 - 610 = 590.
    QTest::newRow("room on the left only") << QRect(1200, 200, 640, 480) << QSize(610, 400) << wide
                                           << QRect(1200, 200, 640, 480) << QRect(590, 200, 610, 400);
    // The player's bottom, 900 + 480 = 1380, is past 1080, so the pair rises by 300 to y = 600.
    QTest::newRow("low on the screen: moved up to fit") << QRect(0, 900, 640, 480) << QSize(610, 400) << wide
                                                        << QRect(0, 600, 640, 480) << QRect(640, 600, 610, 400);
    // The player centred on a 1280 screen: it moves over, the pair side by side.
    QTest::newRow("centred on a laptop") << QRect(320, 160, 640, 480) << QSize(610, 400) << laptop
                                         << QRect(15, 160, 640, 480) << QRect(655, 160, 610, 400);
    // Beside an 800 px player only 1280 - 800 = 480 px are left, so the player goes to x = 0 and
    // the editor is cut to 480 wide.
    QTest::newRow("a wide player: the editor narrowed") << QRect(100, 0, 800, 600) << QSize(610, 400) << laptop
                                                        << QRect(0, 0, 800, 600) << QRect(800, 0, 480, 400);
    // Beside the player only 280 px are left, so the editor goes below it: the player at the top,
    // the editor from y = 500 over the 300 px that remain.
    QTest::newRow("too wide for both: stacked") << QRect(0, 100, 1000, 500) << QSize(610, 400) << laptop
                                                << QRect(0, 0, 1000, 500) << QRect(0, 500, 610, 300);
    // Under a 700 px player only 100 px would be left, so the player is cut to 540 and the editor
    // gets 260; together they fill the 800.
    QTest::newRow("stacked on a short screen: the player lower") << QRect(0, 0, 1000, 700) << QSize(610, 400)
                                                                 << laptop << QRect(0, 0, 1000, 540)
                                                                 << QRect(0, 540, 610, 260);
    // An editor bigger than the screen gets the 640 px strip beside the player and the full height
    // of 1024.
    QTest::newRow("larger than the screen") << QRect(0, 0, 640, 480) << QSize(3000, 2000) << QRect(0, 0, 1280, 1024)
                                            << QRect(0, 0, 640, 480) << QRect(640, 0, 640, 1024);
    // Screen coordinates are absolute, so a screen starting at x = 1920 changes nothing: the
    // editor starts at the player's right edge, 2640.
    QTest::newRow("a second screen to the right") << QRect(2000, 50, 640, 480) << QSize(610, 400)
                                                  << QRect(1920, 0, 1920, 1080) << QRect(2000, 50, 640, 480)
                                                  << QRect(2640, 50, 610, 400);
}

void tst_WindowPlacement::bothSeenWhole()
{
    QFETCH(QRect, player);
    QFETCH(QSize, editor);
    QFETCH(QRect, screen);
    QFETCH(QRect, placedPlayer);
    QFETCH(QRect, placedEditor);
    const PairPlacement placed = pairPlacement(player, editor, screen);
    QCOMPARE(placed.player, placedPlayer);
    QCOMPARE(placed.editor, placedEditor);
    // Whatever the case: both on the screen, side by side or stacked, never over each other.
    QVERIFY(screen.contains(placed.player) && screen.contains(placed.editor));
    // QRect's right edge is x + width - 1, so two frames that touch, like 100..739 and 740..1349,
    // do not intersect.
    QVERIFY(!placed.player.intersects(placed.editor));
}

void tst_WindowPlacement::roomLeftForTheEditor_data()
{
    // A player maximised on a 1600 x 1000 screen, its contents below a
    // title bar of 30 px; where its editor lies.
    QTest::addColumn<QRect>("editor");
    QTest::addColumn<QMargins>("room");
    // The editor spans the whole height and reaches the right edge, so the picture gives up the
    // editor's 600 px on the right.
    QTest::newRow("beside, at the right edge") << QRect(1000, 0, 600, 1000) << QMargins(0, 0, 600, 0);
    QTest::newRow("at the left edge") << QRect(0, 0, 500, 1000) << QMargins(500, 0, 0, 0);
    // Short of the edge: the strip beyond it is of no use to the picture.
    QTest::newRow("right of the middle, short of the edge") << QRect(900, 60, 500, 800) << QMargins(0, 0, 700, 0);
    // The editor covers only part of the height, so no whole strip is freed and the margins are
    // null.
    QTest::newRow("a corner only") << QRect(1200, 700, 400, 300) << QMargins();
    QTest::newRow("over nearly all of it") << QRect(100, 0, 1400, 1000) << QMargins();
    QTest::newRow("on another screen") << QRect(1700, 0, 600, 1000) << QMargins();
    // The contents end at x = 1599, so an editor starting at 1600 only touches them.
    QTest::newRow("beside, not over") << QRect(1600, 0, 600, 1000) << QMargins();
}

void tst_WindowPlacement::roomLeftForTheEditor()
{
    QFETCH(QRect, editor);
    QFETCH(QMargins, room);
    // Title bar of 30 px: the contents run from y = 30 to y = 999, under the editors' 0..1000.
    const QRect contents(0, 30, 1600, 970);
    QCOMPARE(roomForEditor(contents, editor), room);
    // What is left is clear of the editor.
    QVERIFY(!contents.marginsRemoved(room).intersects(editor) || room.isNull());
}

LENMOSS_TEST_APPLESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
