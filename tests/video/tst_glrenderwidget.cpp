/*
 * Tests GLRenderWidget on a real X server with OpenGL: quadScale's sizing of the picture quad,
 * extension lookup, the pixels drawn for a picture, for no media and before the first picture, and
 * the double click. Each picture comes from a one-frame file made with ffmpeg and opened with
 * Media. Its first picture slot is then overwritten pixel by pixel with a chosen pattern, so the
 * colours read back from the framebuffer are known in advance.
 */
#include "glrenderwidget.h"
#include "media.h"
#include "testmain.h"
#include "testmedia.h"

#include <QSignalSpy>
#include <QTest>

extern "C" {
#include <libswscale/swscale.h>
}

#include <functional>
#include <memory>

namespace {

// Shows the widget and waits for it, its OpenGL set up. No depth buffer is
// asked for, and the widget says so.
bool showOnScreen(GLRenderWidget& view)
{
    QTest::ignoreMessage(QtWarningMsg, "Could not get depth buffer; results will be suboptimal");
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

using Painter = std::function<QColor(int x, int y, int width, int height)>;

// A point in widget pixels, and the colour the grabbed framebuffer must have there.
struct Sample {
    QPoint at;
    QColor colour;
};

} // namespace

// Registers Painter as a metatype so that it can be a QTest data column and a QFETCH argument.
Q_DECLARE_METATYPE(Painter)

class tst_GLRenderWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quadScale_data();
    void quadScale();
    void hasExtension();
    void display_data();
    void display();
    void greyQuadWithoutVideo();
    void blackUntilTheFirstPicture();
    void doubleClick();

private:
    // A Media opened on a one-picture file of the given size, whose first
    // picture slot is painted by `paint`.
    std::unique_ptr<Media> mediaWithPicture(int width, int height, const Painter& paint);

    TestMedia media;
};

void tst_GLRenderWidget::initTestCase()
{
    // A QSKIP or QFAIL in initTestCase stops every test of the class, so one OpenGL check covers
    // them all.
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QVERIFY(media.isValid());
}

void tst_GLRenderWidget::quadScale_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSizeF>("scale");
    // The widget's ratio is 2 and the picture's 4/3, so the quad takes (4/3)/2 = 2/3 of the width.
    // In the next row the widget's ratio is 1, so the height is 1/(16/9) = 0.5625.
    QTest::newRow("4:3 in 800 x 400: bars left and right") << QSize(800, 400) << 4.0 / 3 << true << QSizeF(2.0 / 3, 1);
    QTest::newRow("16:9 in 400 x 400: bars above and below") << QSize(400, 400) << 16.0 / 9 << true << QSizeF(1, 0.5625);
    QTest::newRow("fill") << QSize(800, 400) << 4.0 / 3 << false << QSizeF(1, 1);
    QTest::newRow("same ratio") << QSize(640, 480) << 4.0 / 3 << true << QSizeF(1, 1);
    // A zero height, as before the first resize, must still give the full quad.
    QTest::newRow("no height yet") << QSize(640, 0) << 4.0 / 3 << true << QSizeF(1, 1);
}

void tst_GLRenderWidget::quadScale()
{
    QFETCH(QSize, widget);
    QFETCH(double, ratio);
    QFETCH(bool, keep);
    QFETCH(QSizeF, scale);
    // The tolerance allows for the ratio being passed as a float.
    const QSizeF got = GLRenderWidget::quadScale(widget.width(), widget.height(), static_cast<float>(ratio), keep);
    QVERIFY2(qAbs(got.width() - scale.width()) < 1e-5 && qAbs(got.height() - scale.height()) < 1e-5,
             qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
}

void tst_GLRenderWidget::hasExtension()
{
    // Mesa lists it as GL_ARB_texture_non_power_of_two.
    QVERIFY(GLRenderWidget::hasExtension(QStringLiteral("gl_arb_texture_non_power_of_two")));
    QVERIFY(!GLRenderWidget::hasExtension(QStringLiteral("GL_LENMOSS_no_such_extension")));
}

std::unique_ptr<Media> tst_GLRenderWidget::mediaWithPicture(int width, int height, const Painter& paint)
{
    // A black source of 0.04 s is one frame at lavfi's default 25 frames a second, and -frames:v 1
    // keeps exactly one. Its colour does not matter, since the slot is repainted below.
    const QString file = media.make(QStringLiteral("picture%1x%2.avi").arg(width).arg(height),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("color=c=black:s=%1x%2:d=0.04").arg(width).arg(height)},
                                    {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-frames:v"),
                                     QStringLiteral("1")});
    auto m = std::make_unique<Media>(nullptr, false);
    if (file.isEmpty() || !m->open(file))
        return nullptr;
    VideoPicture* picture = m->picture(0);
    // The size must match the request, because the loop writes width × height pixels into the
    // slot.
    if (!picture || picture->width != width || picture->height != height)
        return nullptr;
    // Writes three bytes per pixel in red, green, blue order and steps by linesize[0] per row, so
    // the slot is treated as packed RGB with padded rows.
    uint8_t* row = picture->frame()->data[0];
    for (int y = 0; y < height; ++y, row += picture->frame()->linesize[0]) {
        for (int x = 0; x < width; ++x) {
            const QColor c = paint(x, y, width, height);
            row[3 * x] = static_cast<uint8_t>(c.red());
            row[3 * x + 1] = static_cast<uint8_t>(c.green());
            row[3 * x + 2] = static_cast<uint8_t>(c.blue());
        }
    }
    return m;
}

void tst_GLRenderWidget::display_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<Painter>("paint");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QVector<Sample>>("samples");
    const QColor black(Qt::black);
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    const QColor green(Qt::green);
    const Painter allRed = [](int, int, int, int) { return QColor(Qt::red); };
    // The quad is 2/3 of 800, about 533 px, from about x = 133 to x = 667. So x = 60 and x = 740
    // fall in the bars, while x = 400 and the top row y = 5 fall in the picture.
    QTest::newRow("4:3 in 800 x 400: bars left and right")
        << QSize(160, 120) << allRed << QSize(800, 400) << true
        << QVector<Sample>{{{60, 200}, black}, {{400, 200}, red}, {{740, 200}, black}, {{400, 5}, red}};
    // The quad is 400 × 225, from about y = 87 to y = 313. So y = 40 and y = 360 are bars, while y
    // = 200 and x = 5 are picture.
    QTest::newRow("16:9 in 400 x 400: bars above and below")
        << QSize(320, 180) << allRed << QSize(400, 400) << true
        << QVector<Sample>{{{200, 40}, black}, {{200, 200}, red}, {{200, 360}, black}, {{5, 200}, red}};
    QTest::newRow("fill") << QSize(160, 120) << allRed << QSize(800, 400) << false
                          << QVector<Sample>{{{5, 200}, red}, {{795, 200}, red}};
    // The first row is painted red and must appear at the top; a picture drawn upside down would
    // put blue at y = 20.
    QTest::newRow("first row at the top")
        << QSize(160, 120) << Painter([](int, int y, int, int h) { return y < h / 2 ? QColor(Qt::red) : QColor(Qt::blue); })
        << QSize(400, 300) << true << QVector<Sample>{{{200, 20}, red}, {{200, 280}, blue}};
    // 642 x 3 bytes is no multiple of 4: a row alignment of 4 would drift
    // two bytes a row and skew the picture.
    QTest::newRow("odd width, not skewed")
        << QSize(642, 100) << Painter([](int x, int, int w, int) { return x < w / 2 ? QColor(Qt::red) : QColor(Qt::green); })
        << QSize(642, 100) << false
        << QVector<Sample>{{{300, 3}, red}, {{340, 3}, green}, {{300, 96}, red}, {{340, 96}, green}};
}

void tst_GLRenderWidget::display()
{
    QFETCH(QSize, picture);
    QFETCH(Painter, paint);
    QFETCH(QSize, widget);
    QFETCH(bool, keep);
    QFETCH(QVector<Sample>, samples);
    auto m = mediaWithPicture(picture.width(), picture.height(), paint);
    QVERIFY2(m, qPrintable(media.lastError()));

    GLRenderWidget view;
    view.resize(widget);
    view.setVideoAspectRatio(keep);
    QVERIFY(showOnScreen(view));
    view.setVideo(m.get());
    emit m->frameReady(0); // as the refresh timer does: the widget uploads slot 0

    // grabFramebuffer renders the widget and reads back its pixels, so the samples check what
    // OpenGL actually drew.
    const QImage shown = view.grabFramebuffer();
    // The sample points are given in widget pixels, so they are only valid when the image has the
    // widget's size.
    QCOMPARE(shown.size(), widget);
    for (const Sample& s : samples)
        QVERIFY2(shown.pixelColor(s.at) == s.colour,
                 qPrintable(QStringLiteral("(%1, %2): %3, wanted %4")
                                .arg(s.at.x()).arg(s.at.y()).arg(shown.pixelColor(s.at).name(), s.colour.name())));
}

void tst_GLRenderWidget::greyQuadWithoutVideo()
{
    GLRenderWidget view;
    view.resize(300, 200);
    QVERIFY(showOnScreen(view));
    view.setVideo(nullptr);
    const QImage shown = view.grabFramebuffer();
    // Without media, the whole area is grey 150: the corners and the centre are all checked.
    for (const QPoint p : {QPoint(1, 1), QPoint(150, 100), QPoint(298, 198)})
        QCOMPARE(shown.pixelColor(p), QColor(150, 150, 150));
}

void tst_GLRenderWidget::blackUntilTheFirstPicture()
{
    // Audio-only files never give a picture: no grey block for them.
    auto m = mediaWithPicture(160, 120, [](int, int, int, int) { return QColor(Qt::red); });
    QVERIFY(m);
    GLRenderWidget view;
    view.resize(300, 200);
    QVERIFY(showOnScreen(view));
    view.setVideo(m.get());
    // A picture sits in slot 0 but no frameReady has come yet, so the widget still shows black.
    QCOMPARE(view.grabFramebuffer().pixelColor(150, 100), QColor(Qt::black));
    // A media deleted while attached is forgotten: no dangling pointer.
    m.reset();
    // After the Media is gone the widget shows the same grey as greyQuadWithoutVideo.
    QCOMPARE(view.grabFramebuffer().pixelColor(150, 100), QColor(150, 150, 150));
}

void tst_GLRenderWidget::doubleClick()
{
    GLRenderWidget view;
    view.resize(300, 200);
    QVERIFY(showOnScreen(view));
    QSignalSpy closed(&view, &GLRenderWidget::windowClosed);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(150, 100));
    // A double click on the windowed view emits windowClosed exactly once.
    QCOMPARE(closed.count(), 1);
    view.showFullScreen();
    // The full-screen state arrives asynchronously from the window system, so it is polled.
    QTRY_VERIFY(view.windowState() & Qt::WindowFullScreen);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(150, 100));
    // In full screen the double click emits nothing more, so the count stays at 1.
    QCOMPARE(closed.count(), 1);
}

// The project's main gives a clean user state and the application object before initTestCase runs.
LENMOSS_TEST_MAIN(tst_GLRenderWidget)
#include "tst_glrenderwidget.moc"
