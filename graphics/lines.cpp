// The unclipped line: Bresenham's walk, normalised so that it always runs
// left to right (lines wider than high) or top to bottom (all others).
//
// Pixel j of the walk (j steps along the major axis from the start) lies
//   m(j) = ceil(j * dminor / dmajor - 1/2)
// steps along the minor axis: the nearest integer, an exact half toward the
// start. The error term before the step from pixel j to pixel j + 1 is
//   e(j) = 2 * dminor * (j + 1) - dmajor * (2 * m(j) + 1),
// and the walk steps diagonally exactly when e(j) > 0. A line off the screen
// is walked only over the pixels that lie on it, from the first such j, whose
// pixel and error term follow from these two formulas.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "graphics/clip_arithmetic.h"
#include "graphics/graphics.h"

namespace graphics {
namespace {

using detail::MulAddDivFloor;

// A line in walking order: from (start_major, start_minor), dmajor steps of +1
// along the major axis, and dminor steps of minor_sign along the minor axis.
struct Walk {
  bool x_major;
  int64_t start_major;
  int64_t start_minor;
  int64_t dmajor;
  int64_t dminor;
  int64_t minor_sign;
};

[[nodiscard]] Walk normalise(int64_t x1, int64_t y1, int64_t x2, int64_t y2) noexcept {
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx > dy) {
    if (x1 >= x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    return {true, x1, y1, dx, dy, y2 >= y1 ? 1 : -1};
  }
  if (y1 >= y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  return {false, y1, x1, dy, dx, x2 >= x1 ? 1 : -1};
}

[[nodiscard]] tColor* pixel_address(const Walk& w, int64_t major, int64_t minor) noexcept {
  const int64_t x = w.x_major ? major : minor, y = w.x_major ? minor : major;
  return &Buf[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

// Sets *p and then walks to `end`, one step along the major axis per pixel.
// The caller guarantees that every pixel on the way lies on the screen.
void walk(const Walk& w, tColor* p, const tColor* end, int64_t error) noexcept {
  const ptrdiff_t major_step = w.x_major ? 1 : kScreenWidth;
  const ptrdiff_t minor_step = w.x_major ? kScreenWidth * w.minor_sign : w.minor_sign;
  const ptrdiff_t diagonal_step = major_step + minor_step;
  const int64_t straight_increment = 2 * w.dminor;
  const int64_t diagonal_increment = 2 * (w.dminor - w.dmajor);
  const tColor color = CC;
  *p = color;
  while (p != end) {
    if (error > 0) {
      p += diagonal_step;
      error += diagonal_increment;
    } else {
      p += major_step;
      error += straight_increment;
    }
    *p = color;
  }
}

// m(j), the minor-axis offset of pixel j; 0 <= j <= dmajor.
[[nodiscard]] int64_t minor_offset(const Walk& w, int64_t j) noexcept {
  if (w.dmajor == 0) return 0;
  const uint64_t u = static_cast<uint64_t>(w.dmajor);
  return static_cast<int64_t>(
      MulAddDivFloor(static_cast<uint64_t>(j), 2 * static_cast<uint64_t>(w.dminor), u - 1, 2 * u));
}

// The first j with m(j) >= t (dmajor + 1 when there is none).
[[nodiscard]] int64_t first_step_reaching(const Walk& w, int64_t t) noexcept {
  if (t <= 0) return 0;
  if (t > w.dminor) return w.dmajor + 1;
  // m(j) >= t  <=>  2 * j * dminor > (2t - 1) * dmajor.
  return static_cast<int64_t>(MulAddDivFloor(static_cast<uint64_t>(2 * t - 1), static_cast<uint64_t>(w.dmajor), 0,
                                             2 * static_cast<uint64_t>(w.dminor))) +
         1;
}

// The last j with m(j) <= t (-1 when there is none).
[[nodiscard]] int64_t last_step_within(const Walk& w, int64_t t) noexcept {
  if (t < 0) return -1;
  if (t >= w.dminor) return w.dmajor;
  // m(j) <= t  <=>  2 * j * dminor <= (2t + 1) * dmajor.
  return static_cast<int64_t>(MulAddDivFloor(static_cast<uint64_t>(2 * t + 1), static_cast<uint64_t>(w.dmajor), 0,
                                             2 * static_cast<uint64_t>(w.dminor)));
}

// The pixels of the walk that lie on the screen form one run of steps, since
// both coordinates are monotonic along the walk: find it and walk only it.
void walk_on_screen_part(const Walk& w) noexcept {
  const int64_t major_last = (w.x_major ? kScreenWidth : kScreenHeight) - 1;
  const int64_t minor_last = (w.x_major ? kScreenHeight : kScreenWidth) - 1;
  // The minor coordinate start_minor + minor_sign * m(j) stays within 0 .. minor_last.
  const int64_t m_low = w.minor_sign > 0 ? -w.start_minor : w.start_minor - minor_last;
  const int64_t m_high = w.minor_sign > 0 ? minor_last - w.start_minor : w.start_minor;
  const int64_t first = std::max({int64_t{0}, -w.start_major, first_step_reaching(w, m_low)});
  const int64_t last = std::min({w.dmajor, major_last - w.start_major, last_step_within(w, m_high)});
  if (first > last) return;
  const int64_t m_first = minor_offset(w, first);
  // e(first) in wrapping arithmetic: the terms may pass 2^63, the result never does.
  const uint64_t error = 2 * static_cast<uint64_t>(w.dminor) * static_cast<uint64_t>(first + 1) -
                         static_cast<uint64_t>(w.dmajor) * static_cast<uint64_t>(2 * m_first + 1);
  walk(w, pixel_address(w, w.start_major + first, w.start_minor + w.minor_sign * m_first),
       pixel_address(w, w.start_major + last, w.start_minor + w.minor_sign * minor_offset(w, last)),
       static_cast<int64_t>(error));
}

}  // namespace

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
  const Walk w = normalise(x1, y1, x2, y2);
  if (OnScreen(x1, y1) && OnScreen(x2, y2)) {
    walk(w, pixel_address(w, w.start_major, w.start_minor),
         pixel_address(w, w.start_major + w.dmajor, w.start_minor + w.minor_sign * w.dminor), 2 * w.dminor - w.dmajor);
  } else {
    walk_on_screen_part(w);
  }
}

}  // namespace graphics
