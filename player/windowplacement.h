#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QMargins>
#include <QRect>
#include <QSize>

// Where the player and its editor go (frame geometries, in screen
// coordinates) so that both are seen whole, neither covering the other:
// the editor right of the player where the screen has room, else left of
// it, level with the player's top as far as the screen allows. Where
// neither side has room the player moves over so that the pair fits side
// by side, the editor narrowed as far as `narrowestEditor` if need be;
// where even that does not fit, the editor goes below the player, which
// gives up height if the screen is short. Nothing is larger than the screen.
struct PairPlacement {
    QRect player;
    QRect editor;
};

constexpr int narrowestEditor = 440;
constexpr int lowestEditor = 260;

PairPlacement pairPlacement(const QRect& player, const QSize& editor, const QRect& screen);

// What the player's contents leave free for an editor lying over one side
// of it (the player maximised with its editor shown): the side the editor
// lies on, from the editor's edge to the player's. Nothing where the editor
// covers only a corner of the player or nearly all of it.
QMargins roomForEditor(const QRect& contents, const QRect& editor);

#endif // WINDOWPLACEMENT_H
