// The crossing rule of the polygon fill in closed form. Internal to the
// graphics unit.
#pragma once

#include <cstdint>

namespace graphics::detail {

// The x that the edge (x1, y1)-(x2, y2) gives row y: the row's pixel of a
// steep edge (dx <= dy), the leftmost pixel of the row's run of a shallow one,
// on the line that runs from the left end (shallow) or the upper end (steep)
// and rounds exact halves towards that end. The same value the fill's edge
// walk records, for any endpoints. Needs y1 != y2 and y strictly below
// the upper end, at most the lower end's row.
[[nodiscard]] int32_t EdgeCrossing(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept;

}  // namespace graphics::detail
