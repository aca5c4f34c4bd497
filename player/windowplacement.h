#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QRect>
#include <QSize>

// Where the editor opens beside the player (frame geometries, in screen
// coordinates): right of the player where the screen has room, else left
// of it, else at the screen's right edge; level with the player's top as
// far as the screen allows, and never larger than the screen.
QRect editorPlacement(const QRect& player, const QSize& editor, const QRect& screen);

#endif // WINDOWPLACEMENT_H
