/*
 * Derives the frame's geometry from the sizes of named template elements. fromRenderer measures
 * them once into SkinMeasures, and the other functions turn those measures and a window size into
 * margins, a minimum size, border pieces, and the client, icon, title and button rectangles. From
 * the same inputs they also give the action a release selects and the title as shown. No function
 * keeps state, and integer results are truncated toward zero.
 */
#include "skingeometry.h"

#include <QSvgRenderer>

#include <cmath>

namespace skingeometry {

namespace {

// Truncation toward zero, as every integer measure of the frame is taken.
int trunc(double value)
{
    // 2.9 gives 2 and -2.9 gives -2, so a window smaller than its frame yields small negative
    // sizes.
    return static_cast<int>(value);
}

QSizeF measure(QSvgRenderer* renderer, const char* id)
{
    const QString name = QString::fromLatin1(id);
    // A null or unloaded renderer, or a missing element, measures 0x0; non-finite or negative
    // bounds become 0, and large ones are capped at maxElementSize.
    if (!renderer || !renderer->isValid() || !renderer->elementExists(name))
        return {0, 0};
    const QRectF bounds = renderer->boundsOnElement(name);
    auto limited = [](double value) {
        if (!std::isfinite(value) || value < 0.0)
            return 0.0;
        return std::min(value, maxElementSize);
    };
    return {limited(bounds.width()), limited(bounds.height())};
}

} // namespace

SkinMeasures SkinMeasures::fromRenderer(QSvgRenderer* renderer)
{
    SkinMeasures m;
    m.topLeft = measure(renderer, "border_topleft");
    m.top = measure(renderer, "border_top");
    m.topRight = measure(renderer, "border_topright");
    m.right = measure(renderer, "border_right");
    m.bottomRight = measure(renderer, "border_bottomright");
    m.bottom = measure(renderer, "border_bottom");
    m.bottomLeft = measure(renderer, "border_bottomleft");
    m.left = measure(renderer, "border_left");
    m.close = measure(renderer, "close_button_normal");
    m.maximize = measure(renderer, "maximize_button_normal");
    m.minimize = measure(renderer, "minimize_button_normal");
    return m;
}

QMargins contentsMargins(const SkinMeasures& m)
{
    return {trunc(m.left.width()), trunc(m.top.height()), trunc(m.right.width()),
            trunc(m.bottom.height())};
}

int borderWidth(const SkinMeasures& m)
{
    return trunc(m.left.width());
}

QSize minimumSize(const SkinMeasures& m)
{
    // Sides plus 128 pixels wide, top plus bottom high, truncated after adding: side widths of 6.5
    // and 6.5 give 141.
    return {trunc(m.left.width() + m.right.width() + 128), trunc(m.top.height() + m.bottom.height())};
}

std::array<FramePiece, 8> framePieces(const SkinMeasures& m, QSize window)
{
    const double w = window.width();
    const double h = window.height();
    const int topWidth = trunc(w - m.topLeft.width() - m.topRight.width());
    const int leftHeight = trunc(h - m.topLeft.height() - m.bottomLeft.height());
    const int rightHeight = trunc(h - m.topRight.height() - m.bottomRight.height());
    const int bottomWidth = trunc(w - m.bottomLeft.width() - m.bottomRight.width());
    const double topH = m.top.height();
    // The top piece starts at x = 5 and runs under both corners, which come later in the array and
    // are drawn over it: w = 400 with 20-pixel corners gives x 5 to 395. Corners sit with their
    // bottoms on the top piece's bottom, and the bottom pieces begin where the side pieces end.
    return {{
        {"border_top", {5, 0, topWidth + m.topLeft.width() + 10, topH}},
        {"border_topleft",
         {0, double(trunc(topH - m.topLeft.height())), m.topLeft.width(), m.topLeft.height()}},
        {"border_topright",
         {w - m.topRight.width(), double(trunc(topH - m.topRight.height())), m.topRight.width(),
          m.topRight.height()}},
        {"border_left", {0, m.topLeft.height(), m.left.width(), double(leftHeight)}},
        {"border_right",
         {w - m.right.width(), m.topRight.height(), m.right.width(), double(rightHeight)}},
        {"border_bottomleft",
         {0, m.topLeft.height() + leftHeight, m.bottomLeft.width(), m.bottomLeft.height()}},
        {"border_bottom",
         {m.bottomLeft.width(), m.topLeft.height() + leftHeight, double(bottomWidth),
          m.bottom.height()}},
        {"border_bottomright",
         {w - m.bottomRight.width(), m.topRight.height() + rightHeight, m.bottomRight.width(),
          m.bottomRight.height()}},
    }};
}

QRect clientRect(const SkinMeasures& m, QSize window)
{
    return {trunc(m.left.width()), trunc(m.top.height()),
            trunc(window.width() - m.right.width() - m.left.width()),
            trunc(window.height() - m.top.height() - m.bottom.height())};
}

QRect iconRect(const SkinMeasures& m)
{
    // A 20x20 icon centred on the title bar's height: left 5 and top 30 give (25, 5).
    return {trunc(2 * m.left.width() + 15), trunc(m.top.height() * 0.5 - 10), 20, 20};
}

QRect titleRect(const SkinMeasures& m, QSize window)
{
    return {trunc(2 * m.left.width() + 40), 0,
            trunc(window.width() - 3 * m.close.width() - 8 - m.left.width() - m.right.width()),
            trunc(m.top.height())};
}

std::array<QRectF, 3> buttonRects(const SkinMeasures& m, QSize window)
{
    const double w = window.width();
    const double topH = m.top.height();
    const double tr = m.topRight.width();
    const QSizeF mn = m.minimize;
    const QSizeF mx = m.maximize;
    const QSizeF cn = m.close;
    // Close sits against the top-right corner; maximise and minimise follow leftwards, each
    // leaving a gap of its own width. With w = 400, tr = 10, 20x20 buttons and top 30: close at
    // (370, 5), maximise at (330, 5), minimise at (290, 5).
    return {{
        {w - 2 * mn.width() - 2 * mx.width() - cn.width() - tr, (topH - mn.height()) * 0.5,
         mn.width(), mn.height()},
        {w - 2 * mx.width() - cn.width() - tr, (topH - mx.height()) * 0.5, mx.width(),
         mx.height()},
        {w - cn.width() - tr, (topH - cn.height()) * 0.5, cn.width(), cn.height()},
    }};
}

QRect buttonRegion(const SkinMeasures& m, QSize window, SkinButton button)
{
    const std::array<QRectF, 3> rects = buttonRects(m, window);
    QRectF r;
    switch (button) {
    case SkinButton::Minimize:
        r = rects[0];
        break;
    case SkinButton::Maximize:
        r = rects[1];
        break;
    case SkinButton::Close:
        r = rects[2];
        break;
    case SkinButton::None:
        return {};
    }
    // Each of x, y, width and height is truncated separately, so a region can be a pixel smaller
    // than the drawn rectangle.
    return {trunc(r.x()), trunc(r.y()), trunc(r.width()), trunc(r.height())};
}

ReleaseResult releaseResult(const SkinMeasures& m, QSize window, QPoint pos)
{
    SkinButton hit = SkinButton::None;
    for (SkinButton b : {SkinButton::Close, SkinButton::Maximize, SkinButton::Minimize}) {
        if (buttonRegion(m, window, b).contains(pos)) {
            hit = b;
            break;
        }
    }
    // The right 5 pixels give NoAction even over a button. Elsewhere y must lie strictly between 6
    // and bandEnd, or the result is Ignored: top 30 and close height 20 give trunc(16) + 30 = 46,
    // so y runs from 7 to 45.
    if (pos.x() >= window.width() - 5)
        return ReleaseResult::NoAction;
    const double bandEnd = trunc(m.top.height() - m.close.height() + 6) + m.top.height();
    if (!(pos.y() > 6 && pos.y() < bandEnd))
        return ReleaseResult::Ignored;
    switch (hit) {
    case SkinButton::Close:
        return ReleaseResult::Close;
    case SkinButton::Maximize:
        return ReleaseResult::Maximize;
    case SkinButton::Minimize:
        return ReleaseResult::Minimize;
    case SkinButton::None:
        break;
    }
    return ReleaseResult::NoAction;
}

QString displayedTitle(const QString& title, bool modified)
{
    static const QLatin1String placeholder("[*]");
    QString shown;
    shown.reserve(title.size());
    for (qsizetype i = 0; i < title.size();) {
        // The doubled marker is tested first and leaves one literal [*]; a single one becomes *
        // when modified and vanishes otherwise: Doc[*] gives Doc* or Doc, and a[*][*]b gives
        // a[*]b.
        if (title.mid(i, 6) == QLatin1String("[*][*]")) {
            shown += placeholder;
            i += 6;
        } else if (title.mid(i, 3) == placeholder) {
            if (modified)
                shown += QLatin1Char('*');
            i += 3;
        } else {
            shown += title.at(i++);
        }
    }
    return shown;
}

} // namespace skingeometry
