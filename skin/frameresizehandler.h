#ifndef FRAMERESIZEHANDLER_H
#define FRAMERESIZEHANDLER_H

#include <QObject>
#include <QPoint>

class QMouseEvent;
class SkinFrame;
class QWidget;

// Moves and resizes a frameless window by its frame: the cursor follows
// the edges and corners, a left drag on an edge or corner resizes, a left
// drag anywhere else moves. It sees the window's mouse events before the
// skin object does and hands the skin what its title-bar buttons need.
// Dormant while the skin has maximized the window. GUI thread only.
class FrameResizeHandler : public QObject
{
    Q_OBJECT
    friend class tst_FrameResizeHandler;

public:
    // A null sizeWidget means the window's own size limits apply.
    FrameResizeHandler(SkinFrame* skin, QWidget* window, QWidget* sizeWidget = nullptr);

signals:
    void activate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mousePress(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    void detectZone(QPoint pos);
    // Hands the drag in `zone` to the window system; false where it cannot take it.
    bool startSystemDrag();
    void drag(QPoint global);

    SkinFrame* skin;
    QWidget* window;
    QWidget* sizeWidget;
    int edgeRange = 0;
    int zone = 0;
    QPoint grabOffset;
    QPoint grabOffsetToCorner;
    bool leftButtonDown = false;
};

#endif // FRAMERESIZEHANDLER_H
