/*
 * Places the player and its editor inside one screen rectangle. It tries four layouts in turn: the
 * editor right of the player, then left of it, then the pair side by side with the player moved
 * over, then the editor below the player. roomForEditor works separately: it turns an editor lying
 * over a maximised player into the margin the player's contents should leave free.
 */
#include "windowplacement.h"

#include <algorithm>

PairPlacement pairPlacement(const QRect& player, const QSize& editor, const QRect& screen)
{
    PairPlacement placed;
    // The player is first cut to the screen's size, then pushed inside it. right()+1 is the first
    // column past the screen. With the screen at 0..1919 and a player 800 wide at left 1500, the
    // upper bound is 1920-800=1120, so the player moves to 1120.
    placed.player = QRect(player.topLeft(), player.size().boundedTo(screen.size()));
    placed.player.moveLeft(std::clamp(placed.player.left(), screen.left(), screen.right() + 1 - placed.player.width()));
    placed.player.moveTop(std::clamp(placed.player.top(), screen.top(), screen.bottom() + 1 - placed.player.height()));
    const QRect& p = placed.player;
    QSize size = editor.boundedTo(screen.size());
    // The editor's top follows the player's but is held up so that its bottom stays on the screen.
    const int top = std::clamp(p.top(), screen.top(), screen.bottom() + 1 - size.height());

    if (p.right() + 1 + size.width() <= screen.right() + 1) {
        placed.editor = QRect(QPoint(p.right() + 1, top), size);
        return placed;
    }
    if (p.left() - size.width() >= screen.left()) {
        placed.editor = QRect(QPoint(p.left() - size.width(), top), size);
        return placed;
    }
    // Side by side after all: the player moved over, the editor narrowed
    // as far as it may be.
    const int room = screen.width() - p.width();
    if (room >= narrowestEditor) {
        size.setWidth(std::min(size.width(), room));
        const int left = screen.left() + (room - size.width()) / 2;
        placed.player.moveLeft(left);
        placed.editor = QRect(QPoint(left + p.width(), top), size);
        return placed;
    }
    // One above the other: the editor below the player, the player lower
    // where the screen is short.
    const int playerHeight = std::min(p.height(), screen.height() - lowestEditor);
    placed.player.setHeight(std::max(1, playerHeight));
    placed.player.moveTop(screen.top());
    const int below = placed.player.bottom() + 1;
    size.setHeight(std::min(size.height(), screen.bottom() + 1 - below));
    placed.editor = QRect(QPoint(std::clamp(p.left(), screen.left(), screen.right() + 1 - size.width()), below), size);
    return placed;
}

QMargins roomForEditor(const QRect& contents, const QRect& editor)
{
    const QRect over = contents & editor;
    // A corner is an overlap less than half the contents' height. Nearly all is wider than three
    // quarters: with contents 1920 wide, any overlap above 1440 gives no margins.
    if (over.isEmpty() || over.height() < contents.height() / 2 || over.width() > contents.width() * 3 / 4)
        return {};
    // With contents at 0..1919 and the overlap starting at 1400, its centre lies right of the
    // contents' centre, so the right margin is 1919-1400+1=520.
    if (over.center().x() >= contents.center().x())
        return {0, 0, contents.right() - over.left() + 1, 0};
    return {over.right() - contents.left() + 1, 0, 0, 0};
}
