// The scanline fill as the rule states it, row by row and edge by edge: each
// edge gives every row strictly below its upper end, down to its lower end,
// one crossing; each row is filled between its sorted crossings, first with
// second, third with fourth. The tests of the fill and the reference of the
// whole unit (drawing.h) both fill through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <raster/core.h>
#include "reference/frame.h"

namespace reference {

// The crossing of edge a-b with row y: on a steep edge its pixel in that row;
// on a shallow one the leftmost pixel of the row's run. Pixel k of the edge,
// counted from its left end (shallow) or upper end (steep), lies
// round(k * dminor / dmajor) from it along the minor axis, halves towards
// that end; the shallow edge's leftmost pixel of a row is found by bisection,
// so a long edge costs no more than a short one.
[[nodiscard]] inline int64_t Crossing(graphics::tPoint a, graphics::tPoint b, int64_t y) {
  const int64_t dx = std::abs(int64_t{b.x} - a.x), dy = std::abs(int64_t{b.y} - a.y);
  const auto rounded = [](int64_t k, int64_t minor, int64_t major) { return (2 * k * minor + major - 1) / (2 * major); };
  if (dx <= dy) {
    const graphics::tPoint s = a.y < b.y ? a : b, e = a.y < b.y ? b : a;
    const int64_t r = rounded(y - s.y, dx, dy);
    return e.x > s.x ? s.x + r : s.x - r;
  }
  const graphics::tPoint s = a.x < b.x ? a : b;
  const int64_t rows = std::abs(y - s.y);
  int64_t low = 0, high = dx;  // the least k whose pixel lies `rows` rows from s
  while (low < high) {
    const int64_t k = (low + high) / 2;
    rounded(k, dy, dx) >= rows ? high = k : low = k + 1;
  }
  return s.x + low;
}

// Whether edge a-b gives row y a crossing: y lies strictly below its upper
// end and not below its lower end.
[[nodiscard]] inline bool CrossesRow(graphics::tPoint a, graphics::tPoint b, int64_t y) {
  return y > std::min(a.y, b.y) && y <= std::max(a.y, b.y);
}

// The fill of the closed polygon p (edges 1-2, ..., n-1 to n and n to 1,
// screen coordinates) in colour: every row on the screen filled between its
// sorted crossings, each span cut to the screen. No outline.
inline void FillSpans(graphics::tBuf& frame, graphics::tColor colour, std::span<const graphics::tPoint> p) {
  if (p.empty()) return;
  const auto [low, high] = std::minmax_element(p.begin(), p.end(), [](auto a, auto b) { return a.y < b.y; });
  std::vector<int64_t> xs;
  for (int64_t y = std::max<int64_t>(low->y, 0); y <= std::min<int64_t>(high->y, kHeight - 1); ++y) {
    xs.clear();
    for (size_t i = 0; i < p.size(); ++i) {
      const graphics::tPoint a = p[i], b = p[(i + 1) % p.size()];
      if (CrossesRow(a, b, y)) xs.push_back(Crossing(a, b, y));
    }
    std::sort(xs.begin(), xs.end());
    auto& row = frame[static_cast<size_t>(y)];
    for (size_t j = 0; j + 1 < xs.size(); j += 2)
      for (int64_t x = std::max<int64_t>(xs[j], 0); x <= std::min<int64_t>(xs[j + 1], kWidth - 1); ++x)
        row[static_cast<size_t>(x)] = colour;
  }
}

}  // namespace reference
