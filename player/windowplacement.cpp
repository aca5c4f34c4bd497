#include "windowplacement.h"

#include <algorithm>

QRect editorPlacement(const QRect& player, const QSize& editor, const QRect& screen)
{
    QRect placed(QPoint(0, 0), editor.boundedTo(screen.size()));
    const int top = std::clamp(player.top(), screen.top(), screen.bottom() + 1 - placed.height());
    if (player.right() + 1 + placed.width() <= screen.right() + 1)
        placed.moveTopLeft({player.right() + 1, top});
    else if (player.left() - placed.width() >= screen.left())
        placed.moveTopLeft({player.left() - placed.width(), top});
    else
        placed.moveTopLeft({screen.right() + 1 - placed.width(), top});
    return placed;
}
