// The crossing rule of the polygon fill, in closed form and row by row.
// Internal to the graphics unit.
#pragma once

#include <cstdint>

namespace graphics::detail {

// The x that the edge (x1, y1)-(x2, y2) gives row y: the row's pixel of a
// steep edge (dx <= dy), the leftmost pixel of the row's run of a shallow one,
// on the line that runs from the left end (shallow) or the upper end (steep)
// and rounds exact halves towards that end. Needs y1 != y2 and y strictly
// below the upper end, at most the lower end's row.
[[nodiscard]] int32_t EdgeCrossing(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept;

// An edge's crossings row by row, one addition a row. Every crossing of an
// edge is floor(M / D) for D twice the edge's height and M an integer that
// changes by the same amount from one row to the next. position holds
// M * 2^32 / D in 32.32 fixed point, rounded up at the start and in the
// step, so that after k steps it lies above the exact value by less than
// k + 1 units of 2^-32. The exact value lies at least 1/D below the next
// whole pixel, and D is at most 2^17, so for the fewer than 2^15 steps a
// walk takes the whole part of position is the crossing.
struct EdgeWalk {
  int64_t position;  // the current row's crossing, in units of 2^-32 pixel
  int64_t step;      // what position gains a row
  int32_t last_row;  // the last row whose crossing Step reaches

  [[nodiscard]] int32_t x() const noexcept { return static_cast<int32_t>(position >> 32); }
  // On to the next row's crossing.
  void Step() noexcept { position += step; }
};

// The walk of the edge (x1, y1)-(x2, y2) from row y, with EdgeCrossing's
// needs. Step reaches every further row's crossing down to the lower end's
// row, except where the edge is shallow and climbs to its left end: there
// the lower end's own row has that end's x, which steps do not reach, and
// last_row is the row above it (unless the walk starts on that row).
[[nodiscard]] EdgeWalk StartEdgeWalk(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept;

}  // namespace graphics::detail
