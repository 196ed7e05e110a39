// The ellipse rule of graphics.h as it reads, pixel by pixel, in exact 128-bit
// arithmetic; the outline as the filled pixels with a neighbour outside; and
// the classic integer midpoint circle, which the circles must equal. Shared by
// the reference of the whole unit (drawing.h) and the ellipse tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "reference/line.h"

namespace reference {

// Whether the pixel (dx, dy) from the centre lies in the filled ellipse of
// radii a, b >= 0 (each below 2^31): the axes by their radius, every other
// pixel by the midpoint test on its side of the 45-degree line.
[[nodiscard]] inline bool EllipseCovers(int64_t a, int64_t b, int64_t dx, int64_t dy) {
  const Int128 x = dx < 0 ? -Int128{dx} : Int128{dx}, y = dy < 0 ? -Int128{dy} : Int128{dy};
  if (x > a || y > b) return false;  // both tests fail there; this keeps the terms below 2^127
  if (y == 0) return x <= a;
  if (x == 0) return y <= b;
  const Int128 a2 = Int128{a} * a, b2 = Int128{b} * b, bound = 4 * a2 * b2;
  const bool flat = 4 * b2 * x * x + a2 * (2 * y - 1) * (2 * y - 1) < bound;
  const bool steep = b2 * (2 * x - 1) * (2 * x - 1) + 4 * a2 * y * y < bound;
  if (b2 * x < a2 * y) return flat;
  if (b2 * x > a2 * y) return steep;
  return flat || steep;
}

// Whether the pixel is on the outline: filled, with one of its four
// neighbours not.
[[nodiscard]] inline bool EllipseOutlineCovers(int64_t a, int64_t b, int64_t dx, int64_t dy) {
  return EllipseCovers(a, b, dx, dy) &&
         !(EllipseCovers(a, b, dx + 1, dy) && EllipseCovers(a, b, dx - 1, dy) && EllipseCovers(a, b, dx, dy + 1) &&
           EllipseCovers(a, b, dx, dy - 1));
}

// The largest dx that row dy of the filled ellipse covers, -1 for none, found
// by bisection of the per-pixel test.
[[nodiscard]] inline int64_t EllipseHalfWidth(int64_t a, int64_t b, int64_t dy) {
  if (!EllipseCovers(a, b, 0, dy)) return -1;
  int64_t low = 0, high = a;  // low covered; the answer lies in low .. high
  while (low < high) {
    const int64_t mid = low + (high - low + 1) / 2;
    EllipseCovers(a, b, mid, dy) ? low = mid : high = mid - 1;
  }
  return low;
}

// The classic midpoint circle: from (0, r) with d = 1 - r, a step to the right
// while d < 0 and diagonally otherwise, each pixel of the first octant visited
// in all eight (pixels on the axes and the diagonals more than once).
template <typename Visit>
void ForEachMidpointCirclePixel(int64_t r, Visit visit) {
  int64_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    for (const auto& [px, py] : {std::pair{x, y}, std::pair{y, x}})
      for (const int64_t sx : {1, -1})
        for (const int64_t sy : {1, -1}) visit(sx * px, sy * py);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

}  // namespace reference
