#ifndef SKINGEOMETRY_H
#define SKINGEOMETRY_H

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>

class QSvgRenderer;

// Where the pieces of the skinned frame go. Only the sizes of the
// template's elements matter; everything here is plain arithmetic on them
// and the window's size, so it can be checked without a screen.
namespace skingeometry {

// The sizes of the template's 11 measured elements. A missing element, or
// a template that did not load, measures 0 x 0.
struct SkinMeasures
{
    QSizeF topLeft{0, 0}, top{0, 0}, topRight{0, 0}, right{0, 0};
    QSizeF bottomRight{0, 0}, bottom{0, 0}, bottomLeft{0, 0}, left{0, 0};
    QSizeF close{0, 0}, maximize{0, 0}, minimize{0, 0};

    // Read from the template. Sizes are limited to maxElementSize: a
    // template with a 5000-pixel border would leave no window to use.
    static SkinMeasures fromRenderer(QSvgRenderer* renderer);
};

constexpr double maxElementSize = 256.0;

enum class SkinButton { None, Minimize, Maximize, Close };

// A frame element and the rectangle it is drawn into, window coordinates.
struct FramePiece
{
    const char* id;
    QRectF rect;
};

QMargins contentsMargins(const SkinMeasures& m);
int borderWidth(const SkinMeasures& m);
QSize minimumSize(const SkinMeasures& m);

// The eight frame elements in drawing order: the top edge first, so that
// the corners cover its ends.
std::array<FramePiece, 8> framePieces(const SkinMeasures& m, QSize window);

QRect clientRect(const SkinMeasures& m, QSize window);
QRect iconRect(const SkinMeasures& m);
QRect titleRect(const SkinMeasures& m, QSize window);

// Where each title-bar button is drawn (real-valued) and where it is hit
// (truncated), for the buttons in drawing order: minimize, maximize, close.
std::array<QRectF, 3> buttonRects(const SkinMeasures& m, QSize window);
QRect buttonRegion(const SkinMeasures& m, QSize window, SkinButton button);

// What a left release at pos does: Ignored when it lies outside the band
// of the title bar where buttons act, otherwise the button it hits (None:
// the release is in the band but on no button, or next to the right edge).
enum class ReleaseResult { Ignored, NoAction, Close, Maximize, Minimize };
ReleaseResult releaseResult(const SkinMeasures& m, QSize window, QPoint pos);

// The title as the platform would show it: "[*]" becomes "*" while the
// window is modified and disappears otherwise; "[*][*]" is a literal "[*]".
QString displayedTitle(const QString& title, bool modified);

} // namespace skingeometry

#endif // SKINGEOMETRY_H
