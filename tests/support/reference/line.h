// The line's pixels as plainly as they can be computed, on an unbounded
// plane: Bresenham's walk step by step, and the rounding rule that gives the
// same pixels without walking; and the clip of a line to a rectangle, with the
// library's offset arithmetic or with exact rational offsets. Shared by the
// reference of the whole unit (drawing.h), the line tests, which check the
// walk and the rule against each other, and the benchmark kit's tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace reference {

__extension__ typedef __int128 Int128;

// A line in walking order: left to right when wider than high, top to bottom
// otherwise, `major` steps along the major axis and `minor` steps of
// `minor_sign` along the other.
struct WalkingOrder {
  bool x_major;
  int64_t start_major, start_minor;
  int64_t major, minor, minor_sign;
};

[[nodiscard]] inline WalkingOrder InWalkingOrder(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const bool x_major = dx > dy;
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  return {x_major,
          x_major ? x1 : y1,
          x_major ? y1 : x1,
          x_major ? dx : dy,
          x_major ? dy : dx,
          (x_major ? y2 > y1 : x2 > x1) ? 1 : -1};
}

// Every pixel of the walk, first to last: a diagonal step whenever the error
// term is above 0.
template <typename Visit>
void WalkLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Visit visit) {
  const WalkingOrder w = InWalkingOrder(x1, y1, x2, y2);
  int64_t major = w.start_major, minor = w.start_minor, error = 2 * w.minor - w.major;
  const auto visit_pixel = [&] { w.x_major ? visit(major, minor) : visit(minor, major); };
  visit_pixel();
  for (int64_t step = 0; step < w.major; ++step) {
    if (error > 0) {
      minor += w.minor_sign;
      error += 2 * (w.minor - w.major);
    } else {
      error += 2 * w.minor;
    }
    ++major;
    visit_pixel();
  }
}

// The pixels of the walk whose major coordinate lies in 0 .. extent - 1, where
// extent is the screen's width (lines wider than high) or height (others), by
// the rounding rule alone: pixel j of the walk lies ceil(j * minor / major -
// 1/2) along the minor axis. Any 32-bit end points; the cost is one extent.
template <typename Visit>
void RoundLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width, int64_t height, Visit visit) {
  const WalkingOrder w = InWalkingOrder(x1, y1, x2, y2);
  for (int64_t a = 0; a < (w.x_major ? width : height); ++a) {
    const int64_t j = a - w.start_major;
    if (j < 0 || j > w.major) continue;
    const auto m =
        w.major == 0 ? 0 : static_cast<int64_t>((2 * Int128{j} * w.minor + w.major - 1) / (2 * Int128{w.major}));
    const int64_t b = w.start_minor + w.minor_sign * m;
    w.x_major ? visit(a, b) : visit(b, a);
  }
}

enum class ClipOutcome { kRejected, kAccepted, kUnended };

// Cohen-Sutherland against the bounds, one bound per pass, the first end point
// always the one that moves, by offset(num, den, dist) along the other axis;
// the end points are moved in place. kUnended when a fifth pass would be
// needed, which the clip must never do.
template <typename Offset>
ClipOutcome ClipToBounds(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, int64_t left, int64_t top,
                         int64_t right, int64_t bottom, Offset offset) {
  const auto code = [&](int64_t x, int64_t y) {
    return (x < left ? 1 : x > right ? 2 : 0) | (y < top ? 4 : y > bottom ? 8 : 0);
  };
  int c1 = code(x1, y1), c2 = code(x2, y2);
  for (int pass = 1; (c1 | c2) != 0 && (c1 & c2) == 0; ++pass) {
    if (pass > 4) return ClipOutcome::kUnended;
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (x1 < left || x1 > right) {
      const int64_t bound = x1 < left ? left : right;
      y1 += offset(y2 - y1, x2 - x1, bound - x1);
      x1 = bound;
    } else {
      const int64_t bound = y1 < top ? top : bottom;
      x1 += offset(x2 - x1, y2 - y1, bound - y1);
      y1 = bound;
    }
    c1 = code(x1, y1);
  }
  return (c1 | c2) == 0 ? ClipOutcome::kAccepted : ClipOutcome::kRejected;
}

// The offset of ClipToBounds, num * dist / den, exact and rounded to the
// nearest integer, halves to even. It differs from the library's 64-bit
// roundings (graphics::detail::ClipOffset) only where the offset lies within a
// hair of a half; such an offset sets near_tie.
[[nodiscard]] inline int64_t ExactOffset(int64_t num, int64_t den, int64_t dist, bool& near_tie) {
  Int128 p = static_cast<Int128>(num) * dist;
  Int128 d = den;
  if (d < 0) {
    d = -d;
    p = -p;
  }
  const Int128 k = p >= 0 ? p / d : -((-p + d - 1) / d);  // floor(p / d)
  const Int128 twice_rest = 2 * (p - k * d);              // 0 <= twice_rest < 2d
  const Int128 from_half = twice_rest > d ? twice_rest - d : d - twice_rest;
  const Int128 size = (p < 0 ? -p : p) + d;
  if (from_half * (Int128{1} << 59) <= size) near_tie = true;
  const bool up = twice_rest > d || (twice_rest == d && (k & 1) != 0);
  return static_cast<int64_t>(k + (up ? 1 : 0));
}

// A line clipped with exact offsets: the outcome, whether an offset on the way
// was a near tie, and the clipped end points.
struct ExactClip {
  ClipOutcome outcome;
  bool near_tie;
  int64_t x1, y1, x2, y2;
};

[[nodiscard]] inline ExactClip ClipExactly(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t left, int64_t top,
                                           int64_t right, int64_t bottom) {
  bool near_tie = false;
  const ClipOutcome outcome =
      ClipToBounds(x1, y1, x2, y2, left, top, right, bottom, [&near_tie](int64_t num, int64_t den, int64_t dist) {
        return ExactOffset(num, den, dist, near_tie);
      });
  return {outcome, near_tie, x1, y1, x2, y2};
}

}  // namespace reference
