/*
 * Watches a frameless window's mouse events to move or resize it by its frame. A press picks the
 * zone under the cursor. Where it can, the window system takes the move or resize; otherwise
 * leftButtonDown, grabOffset and grabOffsetToCorner carry the drag through mouseMove into
 * draggedGeometry. Press, move and release are also handed to the skin for its title-bar buttons.
 * Every event is passed on untouched while the skin is maximized or a popup is open.
 */
#include "frameresizehandler.h"

#include "skinframe.h"
#include "resizezones.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

using namespace resizezones;

FrameResizeHandler::FrameResizeHandler(SkinFrame* skinObject, QWidget* w,
                                                   QWidget* limits)
    : QObject(w)
    , skin(skinObject)
    , window(w)
    , sizeWidget(limits ? limits : w)
{
    // Tracking lets moves with no button pressed reach the filter, so the cursor follows the
    // edges; the edge range comes from the skin's border width.
    window->setMouseTracking(true);
    edgeRange = edgeRangeFor(skin->borderWidth());
    window->installEventFilter(this);
}

bool FrameResizeHandler::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the window and the skin handle the event as usual.
    if (watched != window || skin->isSkinMaximized())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove && type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;

    if (QApplication::activePopupWidget()) {
        // The popup keeps the mouse; a release there still ends a drag.
        if (type == QEvent::MouseButtonRelease)
            leftButtonDown = false;
        return false;
    }

    switch (type) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::ShortcutOverride:
        if (leftButtonDown) {
            event->accept(); // no shortcut fires in the middle of a drag
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool FrameResizeHandler::mousePress(QMouseEvent* event)
{
    const QPoint pos = window->mapFromGlobal(event->globalPosition().toPoint());
    if (window->isMaximized() || !window->rect().contains(pos))
        return false;
    if (event->button() != Qt::LeftButton)
        return false;
    // Cleared first, so a press the window system takes leaves no drag of our own running.
    leftButtonDown = false;
    detectZone(pos);
    // The window system moves and sizes the window where it can (Wayland,
    // where a window cannot place itself; an X11 window manager that
    // offers it): it knows the screens' edges, snapping, other windows.
    // The title bar's buttons stay the skin's, and where it cannot, the
    // drag below does it.
    if (!skin->hasButtonAt(pos) && startSystemDrag()) {
        emit activate();
        return true;
    }
    skin->mousePressHandler(event);
    emit activate();
    leftButtonDown = true;
    grabOffset = pos;
    // Example: in a 400×300 window pressed at (10, 20), the offset to the bottom-right corner is
    // (389, 279).
    grabOffsetToCorner = QPoint(window->width() - 1, window->height() - 1) - grabOffset;
    return true;
}

bool FrameResizeHandler::mouseRelease(QMouseEvent* event)
{
    // The skin may close the window here: nothing below touches it after
    // that but the drag state and the grabs.
    skin->mouseReleaseHandler(event);
    if (window->isMaximized() || event->button() != Qt::LeftButton)
        return false;
    leftButtonDown = false;
    // Drops any mouse or keyboard grab held for the drag.
    window->releaseMouse();
    window->releaseKeyboard();
    return true;
}

bool FrameResizeHandler::mouseMove(QMouseEvent* event)
{
    if (window->isMaximized())
        return false;
    // A release that never reached the filter still ends the drag once a move arrives without the
    // left button.
    leftButtonDown = leftButtonDown && (event->buttons() & Qt::LeftButton);
    const QPoint global = event->globalPosition().toPoint();
    if (leftButtonDown)
        drag(global);
    else
        detectZone(window->mapFromGlobal(global));
    skin->mouseMoveHandler(event);
    return true;
}

void FrameResizeHandler::detectZone(QPoint pos)
{
    Zone found = zoneAt(pos, window->size(), edgeRange);
    // A minimized window is treated as Inside, so it never offers a resize.
    if (window->isMinimized())
        found = Inside;
    zone = found;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Children without a cursor of their own get the arrow, so they do not inherit the
        // window's resize cursor.
        if (widget && !widget->isWindow() && !widget->testAttribute(Qt::WA_SetCursor)
            && !widget->inherits("QWorkspaceTitleBar"))
            widget->setCursor(Qt::ArrowCursor);
    }
    window->setCursor(cursorFor(found));
}

bool FrameResizeHandler::startSystemDrag()
{
    QWindow* handle = window->windowHandle();
    if (!handle || zone == Nowhere)
        return false;
    if (zone == Inside)
        return handle->startSystemMove();
    Qt::Edges edges;
    // Corners join two edges: TopLeft gives TopEdge | LeftEdge.
    if (zone == TopLeft || zone == TopRight || zone == Top)
        edges |= Qt::TopEdge;
    if (zone == BottomLeft || zone == BottomRight || zone == Bottom)
        edges |= Qt::BottomEdge;
    if (zone == TopLeft || zone == BottomLeft || zone == Left)
        edges |= Qt::LeftEdge;
    if (zone == TopRight || zone == BottomRight || zone == Right)
        edges |= Qt::RightEdge;
    return handle->startSystemResize(edges);
}

void FrameResizeHandler::drag(QPoint global)
{
    // Waits while the window system has not yet applied an earlier geometry change.
    if (window->testAttribute(Qt::WA_WState_ConfigPending))
        return;
    const QSize min = smartMinimumSize(sizeWidget).expandedTo(window->minimumSize());
    const QSize max = sizeWidget->maximumSize();
    const QRect current = window->geometry();
    const QRect next = draggedGeometry(static_cast<Zone>(zone), current, global, grabOffset,
                                       grabOffsetToCorner, min, max);
    if (next == current)
        return;
    // A move keeps the size, so only the position is set.
    if (zone == Inside)
        window->move(next.topLeft());
    else
        window->setGeometry(next);
}
