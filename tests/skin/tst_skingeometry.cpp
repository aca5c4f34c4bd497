/*
 * Checks the skin geometry functions against hand-worked numbers, each test slot paired with a
 * _data slot whose rows QTest runs one at a time, fetching columns by name. Most rows start from
 * TemplateSizes, which measuresOf turns into the SkinMeasures the functions take, so every
 * expected rectangle follows from a few template sizes and the window size. measuresFromTemplate
 * instead feeds SVG bytes from makeTemplate through a QSvgRenderer. The sizes from fractional()
 * show where each function truncates to whole pixels and where it keeps real values.
 */
#include "skinfixture.h"
#include "skingeometry.h"
#include "testmain.h"

#include <QSvgRenderer>
#include <QTest>

using namespace skingeometry;

// Registers ReleaseResult with the meta-type system so it can be a QTest data column in
// release_data.
Q_DECLARE_METATYPE(skingeometry::ReleaseResult)

namespace {

// Builds the measures a template of the given sizes would yield. The four stretching pieces get
// fixed lengths, 100 wide on top and bottom and 50 tall at the sides, while their thickness and
// the corner and button sizes come from s. The top-left corner takes corner as its width; the
// bottom-left takes border.
SkinMeasures measuresOf(const TemplateSizes& s)
{
    SkinMeasures m;
    m.topLeft = {s.corner, s.top};
    m.top = {100, s.top};
    m.topRight = {s.topRight, s.top};
    m.right = {s.border, 50};
    m.bottomRight = {s.border, s.bottom};
    m.bottom = {100, s.bottom};
    m.bottomLeft = {s.border, s.bottom};
    m.left = {s.border, 50};
    m.close = s.close;
    m.maximize = s.maximize;
    m.minimize = s.minimize;
    return m;
}

// Non-integer sizes, so the expected values expose each function's rounding: a 6.6 border gives a
// margin of 6 and a minimum width of 141, since 128 + 13.2 = 141.2 is truncated.
TemplateSizes fractional()
{
    TemplateSizes s;
    s.border = 6.6;
    s.top = 28.5;
    s.bottom = 5.9;
    s.corner = 9.5;
    s.topRight = 9.5;
    s.close = {19.5, 15.5};
    s.maximize = {17.7, 15.5};
    s.minimize = {16.4, 15.5};
    return s;
}

} // namespace

class tst_SkinGeometry : public QObject
{
    Q_OBJECT

private slots:
    void measuresFromTemplate_data();
    void measuresFromTemplate();
    void marginsAndMinimum_data();
    void marginsAndMinimum();
    void framePieces_data();
    void framePieces();
    void buttons_data();
    void buttons();
    void clientIconTitle();
    void release_data();
    void release();
    void title_data();
    void title();
};

void tst_SkinGeometry::measuresFromTemplate_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QSizeF>("left");
    QTest::addColumn<QSizeF>("topLeft");
    QTest::addColumn<QSizeF>("close");

    // With default sizes the rows expect an 8-pixel border, a 10 by 30 top-left corner and a 20 by
    // 16 close button.
    QTest::newRow("8-pixel borders") << makeTemplate({}) << QSizeF(8, 50) << QSizeF(10, 30) << QSizeF(20, 16);
    TemplateSizes wide;
    wide.border = 12;
    QTest::newRow("12-pixel borders") << makeTemplate(wide) << QSizeF(12, 50) << QSizeF(10, 30) << QSizeF(20, 16);
    TemplateSizes noButtons;
    noButtons.omit = QStringList{QStringLiteral("close_button_normal"), QStringLiteral("border_topleft")};
    // Ids absent from the SVG measure as empty sizes, while the ids still present are read as
    // usual.
    QTest::newRow("ids missing") << makeTemplate(noButtons) << QSizeF(8, 50) << QSizeF(0, 0) << QSizeF(0, 0);
    TemplateSizes huge;
    huge.border = 5000;
    huge.top = 1e9;
    // Sizes from the SVG are capped at 256 in each dimension: the 5000 border and the 1e9 top come
    // back as 256, and the other measures are unchanged.
    QTest::newRow("huge elements are limited") << makeTemplate(huge) << QSizeF(256, 50)
                                               << QSizeF(10, 256) << QSizeF(20, 16);
    // Input that does not load as SVG, whether plain text, empty or cut off after 300 bytes,
    // yields all-zero measures.
    QTest::newRow("no SVG") << QByteArray("border_left 8") << QSizeF(0, 0) << QSizeF(0, 0) << QSizeF(0, 0);
    QTest::newRow("empty") << QByteArray() << QSizeF(0, 0) << QSizeF(0, 0) << QSizeF(0, 0);
    QTest::newRow("truncated") << makeTemplate({}).left(300) << QSizeF(0, 0) << QSizeF(0, 0) << QSizeF(0, 0);
}

void tst_SkinGeometry::measuresFromTemplate()
{
    QFETCH(QByteArray, svg);
    QSvgRenderer renderer;
    renderer.load(svg);
    const SkinMeasures m = SkinMeasures::fromRenderer(&renderer);
    QFETCH(QSizeF, left);
    QCOMPARE(m.left, left);
    QFETCH(QSizeF, topLeft);
    QCOMPARE(m.topLeft, topLeft);
    QFETCH(QSizeF, close);
    QCOMPARE(m.close, close);
    // A null renderer is accepted and gives empty measures.
    QCOMPARE(SkinMeasures::fromRenderer(nullptr).top, QSizeF(0, 0));
}

void tst_SkinGeometry::marginsAndMinimum_data()
{
    QTest::addColumn<TemplateSizes>("sizes");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<int>("border");
    QTest::addColumn<QSize>("minimum");

    // Margins are border, top, border, bottom. The minimum is 128 plus both borders wide and top
    // plus bottom tall: 128 + 16 = 144 by 30 + 6 = 36.
    QTest::newRow("8-pixel borders") << TemplateSizes{} << QMargins(8, 30, 8, 6) << 8 << QSize(144, 36);
    TemplateSizes wide;
    wide.border = 12;
    QTest::newRow("12-pixel borders") << wide << QMargins(12, 30, 12, 6) << 12 << QSize(152, 36);
    TemplateSizes six;
    six.border = 6;
    QTest::newRow("6-pixel sides: 140 wide") << six << QMargins(6, 30, 6, 6) << 6 << QSize(140, 36);
    // Every value is truncated, not rounded: 28.5 gives 28, 5.9 gives 5, and the height 28.5 + 5.9
    // = 34.4 gives 34.
    QTest::newRow("fractions truncated") << fractional() << QMargins(6, 28, 6, 5) << 6 << QSize(141, 34);
}

void tst_SkinGeometry::marginsAndMinimum()
{
    QFETCH(TemplateSizes, sizes);
    const SkinMeasures m = measuresOf(sizes);
    QFETCH(QMargins, margins);
    QCOMPARE(contentsMargins(m), margins);
    QFETCH(int, border);
    QCOMPARE(borderWidth(m), border);
    QFETCH(QSize, minimum);
    QCOMPARE(minimumSize(m), minimum);
    // No template at all: nothing but the fixed 128 pixels.
    QCOMPARE(minimumSize(SkinMeasures{}), QSize(128, 0));
    QCOMPARE(contentsMargins(SkinMeasures{}), QMargins());
}

void tst_SkinGeometry::framePieces_data()
{
    QTest::addColumn<TemplateSizes>("sizes");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QList<QRectF>>("rects"); // in drawing order

    // For 400 by 300, the side pieces start below the 30-pixel top and are 300 - 30 - 6 = 264
    // tall. The bottom middle spans 400 - 2 * 8 = 384 between the corners, and the right pieces
    // sit at 400 - 8 = 392.
    QTest::newRow("8-pixel borders, 400 x 300")
        << TemplateSizes{} << QSize(400, 300)
        << QList<QRectF>{{5, 0, 400, 30},   {0, 0, 10, 30},   {390, 0, 10, 30}, {0, 30, 8, 264},
                         {392, 30, 8, 264}, {0, 294, 8, 6},   {8, 294, 384, 6}, {392, 294, 8, 6}};
    TemplateSizes wide;
    wide.border = 12;
    QTest::newRow("12-pixel borders, 640 x 480")
        << wide << QSize(640, 480)
        << QList<QRectF>{{5, 0, 640, 30},   {0, 0, 10, 30},   {630, 0, 10, 30}, {0, 30, 12, 444},
                         {628, 30, 12, 444}, {0, 474, 12, 6}, {12, 474, 616, 6}, {628, 474, 12, 6}};
    // Positions stay fractional but stretched lengths are whole. The sides are 166 tall rather
    // than 201 - 28.5 - 5.9 = 166.6, so the bottom row starts at 28.5 + 166 = 194.5. The bottom
    // middle is 287 rather than 301 - 13.2 = 287.8, and the right pieces sit at 301 - 6.6 = 294.4.
    QTest::newRow("fractions")
        << fractional() << QSize(301, 201)
        << QList<QRectF>{{5, 0, 282 + 9.5 + 10, 28.5}, {0, 0, 9.5, 28.5},   {291.5, 0, 9.5, 28.5},
                         {0, 28.5, 6.6, 166},          {294.4, 28.5, 6.6, 166}, {0, 194.5, 6.6, 5.9},
                         {6.6, 194.5, 287, 5.9},       {294.4, 194.5, 6.6, 5.9}};
}

void tst_SkinGeometry::framePieces()
{
    QFETCH(TemplateSizes, sizes);
    QFETCH(QSize, window);
    QFETCH(QList<QRectF>, rects);
    const auto pieces = skingeometry::framePieces(measuresOf(sizes), window);
    // Pieces come back in drawing order with these ids; only the first eight are checked.
    const char* order[] = {"border_top",  "border_topleft",    "border_topright", "border_left",
                           "border_right", "border_bottomleft", "border_bottom",  "border_bottomright"};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(pieces[i].id, order[i]);
        QCOMPARE(pieces[i].rect, rects.at(i));
    }
}

void tst_SkinGeometry::buttons_data()
{
    QTest::addColumn<TemplateSizes>("sizes");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("minimize");
    QTest::addColumn<QRect>("maximize");
    QTest::addColumn<QRect>("close");

    // Minimize starts at the window width less the top-right corner, the close width and twice the
    // other two widths, so minimize and maximize are each followed by a gap of their own width:
    // 400 - 10 - 20 - 36 - 32 = 302, then 302 + 32 = 334, then 334 + 36 = 370. All are centred in
    // the top row at (30 - 16) / 2 = 7.
    QTest::newRow("8-pixel borders, 400 wide") << TemplateSizes{} << QSize(400, 300) << QRect(302, 7, 16, 16)
                                               << QRect(334, 7, 18, 16) << QRect(370, 7, 20, 16);
    QTest::newRow("8-pixel borders, 144 wide") << TemplateSizes{} << QSize(144, 36) << QRect(46, 7, 16, 16)
                                               << QRect(78, 7, 18, 16) << QRect(114, 7, 20, 16);
    // 301 - 9.5 - 2 * 16.4 - 2 * 17.7 - 19.5 = 203.8; (28.5 - 15.5) / 2 = 6.5
    QTest::newRow("fractions truncated") << fractional() << QSize(301, 201) << QRect(203, 6, 16, 15)
                                         << QRect(236, 6, 17, 15) << QRect(272, 6, 19, 15);
    // A window narrower than the buttons gives negative x positions rather than clamped ones:
    // close lands at 0 - 10 - 20 = -30.
    QTest::newRow("zero-size window") << TemplateSizes{} << QSize(0, 0) << QRect(-98, 7, 16, 16)
                                      << QRect(-66, 7, 18, 16) << QRect(-30, 7, 20, 16);
}

void tst_SkinGeometry::buttons()
{
    QFETCH(TemplateSizes, sizes);
    QFETCH(QSize, window);
    const SkinMeasures m = measuresOf(sizes);
    QFETCH(QRect, minimize);
    QCOMPARE(buttonRegion(m, window, SkinButton::Minimize), minimize);
    QFETCH(QRect, maximize);
    QCOMPARE(buttonRegion(m, window, SkinButton::Maximize), maximize);
    QFETCH(QRect, close);
    QCOMPARE(buttonRegion(m, window, SkinButton::Close), close);
    // SkinButton::None has no region.
    QVERIFY(buttonRegion(m, window, SkinButton::None).isEmpty());
    // Drawn at the exact (real-valued) places the regions are cut from.
    const auto rects = buttonRects(m, window);
    // Index 2 is the close button, checked against the unrounded template size and position.
    QCOMPARE(rects[2].size(), sizes.close);
    QCOMPARE(rects[2].y(), (sizes.top - sizes.close.height()) * 0.5);
    QCOMPARE(rects[2].right(), window.width() - sizes.topRight);
}

void tst_SkinGeometry::clientIconTitle()
{
    // The client rect is the window less the 8-pixel sides, the 30-pixel top and the 6-pixel
    // bottom: 400 - 16 = 384 by 300 - 36 = 264. The title starts at 56, five pixels past the
    // icon's right edge at 51.
    const SkinMeasures m = measuresOf({});
    QCOMPARE(clientRect(m, {400, 300}), QRect(8, 30, 384, 264));
    QCOMPARE(iconRect(m), QRect(31, 5, 20, 20));
    QCOMPARE(titleRect(m, {400, 300}), QRect(56, 0, 316, 30));
    // Empty measures leave the whole window to the client.
    QCOMPARE(clientRect(SkinMeasures{}, {400, 300}), QRect(0, 0, 400, 300));
}

void tst_SkinGeometry::release_data()
{
    QTest::addColumn<TemplateSizes>("sizes");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<ReleaseResult>("result");

    // 400 x 300; buttons as in buttons(); the band where buttons act is
    // 6 < y < (30 - 16 + 6) + 30 = 50.
    const TemplateSizes s;
    // Regions include their last row and column: close covers x 370 to 389 and y 7 to 22, so (389,
    // 22) still closes.
    QTest::newRow("close") << s << QPoint(375, 10) << ReleaseResult::Close;
    QTest::newRow("close, last row") << s << QPoint(389, 22) << ReleaseResult::Close;
    QTest::newRow("maximize") << s << QPoint(340, 10) << ReleaseResult::Maximize;
    QTest::newRow("minimize") << s << QPoint(302, 7) << ReleaseResult::Minimize;
    // x 325 lies between minimize, which ends at 317, and maximize, which starts at 334.
    QTest::newRow("gap between buttons") << s << QPoint(325, 10) << ReleaseResult::NoAction;
    QTest::newRow("title, no button") << s << QPoint(100, 20) << ReleaseResult::NoAction;
    // Inside the band but outside every button gives NoAction; from y 50 down, and at y 6 or
    // above, the release is Ignored.
    QTest::newRow("below the button, in the band") << s << QPoint(375, 49) << ReleaseResult::NoAction;
    QTest::newRow("below the band") << s << QPoint(375, 50) << ReleaseResult::Ignored;
    QTest::newRow("top 7 rows") << s << QPoint(100, 6) << ReleaseResult::Ignored;
    QTest::newRow("contents") << s << QPoint(200, 200) << ReleaseResult::Ignored;
    // x 396 lies in the window's last five columns, and there NoAction comes even far below the
    // band.
    QTest::newRow("right edge, below the band") << s << QPoint(396, 200) << ReleaseResult::NoAction;
    // A close button that touches the right edge: its last 5 columns do nothing.
    TemplateSizes flush;
    flush.topRight = 0;
    // With topRight 0 the close region spans x 380 to 399, but columns 395 to 399 give NoAction.
    QTest::newRow("flush close button") << flush << QPoint(394, 10) << ReleaseResult::Close;
    QTest::newRow("flush close button, right 5 columns") << flush << QPoint(395, 10) << ReleaseResult::NoAction;
    QTest::newRow("flush close button, top row") << flush << QPoint(390, 6) << ReleaseResult::Ignored;
}

void tst_SkinGeometry::release()
{
    QFETCH(TemplateSizes, sizes);
    QFETCH(QPoint, pos);
    QFETCH(ReleaseResult, result);
    // Every row uses a 400 by 300 window.
    QCOMPARE(releaseResult(measuresOf(sizes), {400, 300}, pos), result);
}

void tst_SkinGeometry::title_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("shown");

    // Without a placeholder the title is shown unchanged, whatever the modified flag says.
    QTest::newRow("plain") << QStringLiteral("Lenmoss") << true << QStringLiteral("Lenmoss");
    QTest::newRow("placeholder, unmodified") << QStringLiteral("a.txt[*] - Rich Text") << false
                                             << QStringLiteral("a.txt - Rich Text");
    QTest::newRow("placeholder, modified") << QStringLiteral("a.txt[*] - Rich Text") << true
                                           << QStringLiteral("a.txt* - Rich Text");
    // A doubled placeholder stands for a literal [*] and is not replaced, even when modified.
    QTest::newRow("escaped placeholder") << QStringLiteral("[*][*]x") << true << QStringLiteral("[*]x");
    QTest::newRow("empty") << QString() << false << QString();
}

void tst_SkinGeometry::title()
{
    QFETCH(QString, title);
    QFETCH(bool, modified);
    QFETCH(QString, shown);
    QCOMPARE(displayedTitle(title, modified), shown);
}

LENMOSS_TEST_MAIN(tst_SkinGeometry)
#include "tst_skingeometry.moc"
