/*
 * Keeps the pieces in output-frame order in a deque. add() first trims everything at or past the
 * new piece's first frame. at() discards pieces from the front once the next one has started.
 * end() reads the last piece.
 */
#include "playedtimeline.h"

#include <algorithm>

void PlayedTimeline::add(int64_t first, int64_t frames, double from, double to, int generation)
{
    if (frames <= 0)
        return;
    cutAt(first);
    pieces.push_back({first, frames, from, to, generation});
}

void PlayedTimeline::cutAt(int64_t frame)
{
    while (!pieces.empty() && pieces.back().first >= frame)
        pieces.pop_back();
    if (pieces.empty())
        return;
    Piece& last = pieces.back();
    const int64_t kept = frame - last.first;
    if (kept < last.frames) {
        // Media time is scaled by the share of frames kept: a piece of 1000 frames for 2.0 to 3.0
        // s, cut after 250 frames, ends at 2.25 s.
        last.to = last.from + (last.to - last.from) * static_cast<double>(kept) / static_cast<double>(last.frames);
        last.frames = kept;
    }
}

PlayedTimeline::Point PlayedTimeline::at(int64_t frame)
{
    while (pieces.size() > 1 && pieces[1].first <= frame)
        pieces.pop_front();
    if (pieces.empty())
        return {};
    const Piece& piece = pieces.front();
    // Clamped, so a frame before the piece gives its `from` and one past its end gives its `to`.
    const int64_t into = std::clamp<int64_t>(frame - piece.first, 0, piece.frames);
    const double seconds =
        piece.from + (piece.to - piece.from) * static_cast<double>(into) / static_cast<double>(piece.frames);
    return {seconds, piece.generation, true};
}

PlayedTimeline::Point PlayedTimeline::end() const
{
    if (pieces.empty())
        return {};
    return {pieces.back().to, pieces.back().generation, true};
}
