#ifndef SKINFRAME_H
#define SKINFRAME_H

#include "skingeometry.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <memory>

class QMouseEvent;
class FrameResizeHandler;
class QSvgRenderer;

// Turns a top-level widget into a frameless window whose border, title bar
// and minimize, maximize and close buttons are drawn from an SVG template.
// It works from outside the widget: window flags, contents margins, mask
// and opacity, and an event filter that paints the frame under the
// widget's own painting. Moving and resizing by the frame is done by the
// FrameResizeHandler it creates. The settings file skin/skin.dat and
// the template are read again at every startSkinning(). GUI thread only.
class SkinFrame : public QObject
{
    Q_OBJECT
    friend class tst_SkinFrame;

public:
    explicit SkinFrame(QWidget* window);
    ~SkinFrame() override;

    void loadSkinSettings();
    int borderWidth() const;
    bool isSkinMaximized() const { return skinMaximized; }
    // Whether one of the title bar's buttons lies at `pos` (in the window).
    bool hasButtonAt(QPoint pos) const { return buttonAt(pos) != skingeometry::SkinButton::None; }
    // Where a title bar's button lies in the window.
    QRegion regionOf(skingeometry::SkinButton button) const;
    void toggleMaximized();
    void updateButtonRegions();

    // Called by the resize handler, which sees the window's mouse events
    // first: every left press, every release, and (so that the buttons
    // light up under the pointer) every move.
    void mousePressHandler(QMouseEvent* event);
    void mouseReleaseHandler(QMouseEvent* event);
    void mouseMoveHandler(QMouseEvent* event);

    // The opacity a settings value gives: at least visibleAlpha, at most 1.
    static double limitedAlpha(double value);
    static constexpr double visibleAlpha = 0.25;

signals:
    // After toggleMaximized(), the window moved and sized (under Wayland,
    // when the window system has maximised or restored it).
    void maximizedChanged(bool maximized);

public slots:
    void updateStyle();
    void updateButtons();
    void startSkinning();
    void stopSkinning();
    void setAlphaValue(double a);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mouseDoubleClickHandler(QMouseEvent* event);
    // Repaints the button under pos, and the one the pointer has left.
    void hoverAt(QPoint pos);
    QPixmap renderFrame(QSize size, qreal ratio, const QString& title) const;
    void drawTitle(QPainter& painter, QSize size, const QString& title) const;
    void setMaskFrom(const QPixmap& frame);
    skingeometry::SkinButton buttonAt(QPoint pos) const;
    void repaintButton(skingeometry::SkinButton button);

    QPointer<QWidget> window;
    std::unique_ptr<QSvgRenderer> renderer;
    skingeometry::SkinMeasures measures; // of renderer, taken when it is loaded
    QString templatePath;
    QFont titleFont;
    QColor titleColor;
    QColor backgroundColor;
    double alpha = 1.0;
    QPixmap titleIcon; // read with the settings, not at every drawing of the frame

    QPixmap framePixmap;
    QRect clientRect;
    QRegion closeRegion;
    QRegion maximizeRegion;
    QRegion minimizeRegion;
    bool buttonPressed = false;
    bool skinMaximized = false;
    QSize restoreSize;
    QPoint restorePos;
    QPointer<FrameResizeHandler> resizeHandler;

    // The frame without its buttons depends only on these; it is drawn
    // again when one of them changes.
    struct FrameKey
    {
        QSize size;
        qreal ratio = 0;
        QString title;
        int settings = -1;
        bool operator==(const FrameKey& o) const
        {
            return size == o.size && ratio == o.ratio && title == o.title && settings == o.settings;
        }
    };
    FrameKey frameKey;
    QPixmap baseFrame;
    int settingsGeneration = 0;
    skingeometry::SkinButton hoveredButton = skingeometry::SkinButton::None;
};

#endif // SKINFRAME_H
