#include "testmain.h"
#include "windowplacement.h"

#include <QTest>

class tst_WindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void besideThePlayer_data();
    void besideThePlayer();
};

void tst_WindowPlacement::besideThePlayer_data()
{
    QTest::addColumn<QRect>("player");
    QTest::addColumn<QSize>("editor");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placed");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("room on the right") << QRect(100, 100, 640, 480) << QSize(610, 400) << screen
                                       << QRect(740, 100, 610, 400);
    QTest::newRow("room on the left only") << QRect(1200, 200, 640, 480) << QSize(610, 400) << screen
                                           << QRect(590, 200, 610, 400);
    QTest::newRow("no room on either side") << QRect(500, 300, 1000, 600) << QSize(610, 400) << screen
                                            << QRect(1310, 300, 610, 400);
    QTest::newRow("low on the screen: moved up to fit") << QRect(0, 900, 640, 480) << QSize(610, 400) << screen
                                                        << QRect(640, 680, 610, 400);
    QTest::newRow("larger than the screen") << QRect(0, 0, 640, 480) << QSize(3000, 2000) << QRect(0, 0, 1280, 1024)
                                            << QRect(0, 0, 1280, 1024);
    QTest::newRow("a second screen to the right")
        << QRect(2000, 50, 640, 480) << QSize(610, 400) << QRect(1920, 0, 1920, 1080) << QRect(2640, 50, 610, 400);
}

void tst_WindowPlacement::besideThePlayer()
{
    QFETCH(QRect, player);
    QFETCH(QSize, editor);
    QFETCH(QRect, screen);
    QFETCH(QRect, placed);
    QCOMPARE(editorPlacement(player, editor, screen), placed);
}

LENMOSS_TEST_APPLESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
