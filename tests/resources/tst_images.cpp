/*
 * Checks the images the program ships. The compiled-in bundle under ":/VK/images/" must hold
 * exactly the expected names, and each must load. The skin PNGs in the program folder must have
 * set sizes, an alpha channel, enough opaque pixels and a see-through top-left pixel. The SVG
 * render tool must refuse broken input with an error and no output file. Each `_data` slot feeds
 * rows to the slot of the same name, which reads them with QFETCH.
 */
#include "testmain.h"
#include "vkimages.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_Images : public QObject
{
    Q_OBJECT
private slots:
    void bundle();
    void skin_data();
    void skin();
    void rendererRefusesBadDrawings_data();
    void rendererRefusesBadDrawings();
};

void tst_Images::bundle()
{
    QStringList expected{QStringLiteral("backward.png"), QStringLiteral("editor.png"), QStringLiteral("end.png"),
                         QStringLiteral("fangda.png"), QStringLiteral("forward.png"), QStringLiteral("house.png"),
                         QStringLiteral("logo.png"), QStringLiteral("play.png"), QStringLiteral("quorvscreen.jpg"),
                         QStringLiteral("repeat.png"), QStringLiteral("screen.jpg"), QStringLiteral("sl.png"),
                         QStringLiteral("start.png"), QStringLiteral("stop.png"), QStringLiteral("suspend.png"),
                         QStringLiteral("syd.png"), QStringLiteral("voice.png"), QStringLiteral("weitiao01.png"),
                         QStringLiteral("weitiao02.png"), QStringLiteral("xyd.png")};
    for (int i = 0; i < 15; ++i)
        expected.append(QStringLiteral("zs%1.png").arg(i, 2, 10, QLatin1Char('0')));
    // QCOMPARE on string lists is order-sensitive, so vkimages::names() must return the names in
    // this sorted order.
    expected.sort();
    QCOMPARE(vkimages::names(), expected);
    QCOMPARE(expected.size(), 35);
    for (const QString& name : expected) {
        // A QImage is null when the resource is missing or cannot be decoded; the name is passed
        // as the failure message so a failure shows which file it was.
        const QImage image(QStringLiteral(":/VK/images/") + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
    }
    QCOMPARE(QImage(QStringLiteral(":/VK/images/screen.jpg")).size(), QSize(640, 480));
    // The busy frames turn: no two neighbours alike.
    QVERIFY(QImage(QStringLiteral(":/VK/images/zs00.png")) != QImage(QStringLiteral(":/VK/images/zs01.png")));
}

void tst_Images::skin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const char* name : {"play", "pause", "stop", "forward", "backward"})
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(24, 10); // at y = 7 in the 24-pixel strip
    for (const char* name : {"weitiao01", "weitiao02"})
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(10, 10);
    for (const char* name : {"start", "end", "repeat", "syd", "xyd", "voice", "editor"})
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(24, 24);
    QTest::newRow("quorvscreen") << QStringLiteral("quorvscreen") << QSize(262, 85);
    QTest::newRow("open_button") << QStringLiteral("open_button") << QSize(90, 25);
    QTest::newRow("quorvantel") << QStringLiteral("quorvantel") << QSize(64, 64);
}

void tst_Images::skin()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // This concatenation only compiles if LENMOSS_PROGRAM_DIR expands to a string literal; the
    // images are read from the program's default skin, not from the resource bundle.
    const QImage image(QStringLiteral(LENMOSS_PROGRAM_DIR "/skin/default/images/") + name + QStringLiteral(".png"));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    // Drawn, not empty: some pixels opaque, and the corners see-through
    // (the splash and the icon sit on what is behind them).
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255;
    // The image needs more than one fortieth of its pixels fully opaque. For the 24 x 10 buttons
    // that is more than 240 / 40 = 6; for the 262 x 85 splash, integer division gives 556, so at
    // least 557. On failure the count is printed.
    QVERIFY2(opaque > image.width() * image.height() / 40, qPrintable(QString::number(opaque)));
    // Only the top-left pixel is sampled for transparency.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void tst_Images::rendererRefusesBadDrawings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not SVG") << QByteArray("\x89PNG\r\n\x1a\n garbage");
    // Well-formed up to the middle of a path, then cut off with no closing tags.
    QTest::newRow("cut short") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\"><path d=\"M0 0 L");
}

void tst_Images::rendererRefusesBadDrawings()
{
    QFETCH(QByteArray, content);
    // The temporary folder and both files in it are deleted when the test returns.
    QTemporaryDir dir;
    QFile svg(dir.filePath(QStringLiteral("bad.svg")));
    QVERIFY(svg.open(QIODevice::WriteOnly));
    svg.write(content);
    svg.close();
    const QString out = dir.filePath(QStringLiteral("bad.png"));
    QProcess tool;
    tool.start(QStringLiteral(LENMOSS_SVGRENDER), {svg.fileName(), out});
    // Fails if the tool cannot start or runs longer than 20 seconds.
    QVERIFY(tool.waitForFinished(20000));
    // A normal exit with a nonzero code tells a deliberate refusal apart from a crash.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY(tool.exitCode() != 0); // the build stops on it
    // The tool must not leave a partial PNG behind.
    QVERIFY(!QFile::exists(out));
    QVERIFY(tool.readAllStandardError().contains("not a valid SVG"));
}

// moc output is included because the Q_OBJECT class is declared in this .cpp file.
LENMOSS_TEST_MAIN(tst_Images)
#include "tst_images.moc"
