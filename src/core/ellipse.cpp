// Circles and ellipses by the midpoint rule of graphics.h, drawn row by row.
//
// Both the fill and the outline follow from one number per row: W(t), the
// largest x for which (x, t) lies in the filled ellipse (x, t >= 0 the
// distances from the centre; -1 beyond the top, t > ry). Row t of the fill is
// the span -W(t) .. W(t); row t of the outline is the part of it that the row
// beyond, W(t + 1), does not cover, and at least its two ends:
// min(W(t), W(t + 1) + 1) .. W(t) on either side. Only the rows that meet the
// clip rectangle are visited, top half and bottom half alike, so the rows that
// lie off it cost nothing.
//
// W comes from the midpoint walk where the radii are small enough for its
// decision terms to fit in 64 bits and its steps to be few: from W(t), step
// inwards while the pixel fails its test, each step and each new row updating
// the terms by additions. For larger radii each row's W is computed on its
// own from the tests solved for x, with exact integer square roots, so a row
// costs the same whatever lies between it and the centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/clip_arithmetic.h"
#include "core/clip_rect.h"
#include <raster/core.h>
#include "core/span_fill.h"

namespace graphics {
namespace {

using detail::MulAddDivFloor;
using detail::Rect;

// Radii up to this are walked: the walk's terms stay far below 2^63 and it
// takes at most this many inward steps in all.
constexpr int64_t kWalkedRadius = 4096;

struct Radii {
  uint64_t a, b;    // rx, ry: 0 .. 2^31 - 1
  uint64_t a2, b2;  // their squares
};

// floor(sqrt(q)), exactly.
[[nodiscard]] uint64_t isqrt(uint64_t q) noexcept {
  constexpr uint64_t kLargest = 0xFFFFFFFFu;  // the largest root of a 64-bit value
  auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(q)));
  r = std::min(r, kLargest);
  while (r > 0 && r * r > q) --r;
  while (r < kLargest && (r + 1) * (r + 1) <= q) ++r;
  return r;
}

// ceil(m * n / d) - 1, the largest k with k * d < m * n, for m * n >= 1.
[[nodiscard]] uint64_t below_quotient(uint64_t m, uint64_t n, uint64_t d) noexcept {
  return MulAddDivFloor(m, n, d - 1, d) - 1;
}

// W(t) straight from the tests, for any radii. On row t (1 <= t <= ry) the
// steep test holds for x <= xr and the flat one for x <= xc; the steep part
// is x > rx^2 * t / ry^2. If the steep part holds a pixel that passes, the
// largest is W; otherwise W is the last flat pixel that passes, or the pixel
// on the 45-degree line itself when there is one and it passes either test.
[[nodiscard]] int64_t half_width(const Radii& r, uint64_t t) noexcept {
  if (t == 0) return static_cast<int64_t>(r.a);
  if (t > r.b) return -1;
  if (r.a == 0) return 0;
  // Steep: ry^2 * (2x - 1)^2 < 4 * rx^2 * (ry^2 - t^2), so 2x - 1 <= isqrt(q).
  uint64_t xr = 0;
  if (t < r.b) xr = (isqrt(below_quotient(4 * r.a2, r.b2 - t * t, r.b2)) + 1) / 2;
  // Flat: 4 * ry^2 * x^2 < rx^2 * (4 * ry^2 - (2t - 1)^2).
  const uint64_t xc = isqrt(below_quotient(r.a2, 4 * r.b2 - (2 * t - 1) * (2 * t - 1), 4 * r.b2));
  // The steep part starts past rx^2 * t / ry^2; on it if that is whole.
  const uint64_t floor_line = MulAddDivFloor(r.a2, t, 0, r.b2);
  const uint64_t last_flat = below_quotient(r.a2, t, r.b2);
  if (xr > floor_line) return static_cast<int64_t>(xr);
  const bool on_line = last_flat + 1 == floor_line;
  if (on_line && (floor_line <= xc || floor_line <= xr)) return static_cast<int64_t>(floor_line);
  return static_cast<int64_t>(std::min(xc, last_flat));
}

// W(t), W(t + 1), ... from any row on, each computed on its own.
class DirectWidths {
 public:
  DirectWidths(const Radii& r, int64_t t) noexcept : r_(r), t_(static_cast<uint64_t>(t)) {}
  [[nodiscard]] int64_t Next() noexcept { return half_width(r_, t_++); }

 private:
  Radii r_;
  uint64_t t_;
};

// W(t), W(t + 1), ... by the midpoint walk, for radii up to kWalkedRadius. At
// the pixel (x, t) it keeps the side of the 45-degree line and both tests'
// terms, less their bound:
//   side  = ry^2 * x - rx^2 * t
//   flat  = 4 * ry^2 * x^2 + rx^2 * (2t - 1)^2 - 4 * rx^2 * ry^2
//   steep = ry^2 * (2x - 1)^2 + 4 * rx^2 * t^2 - 4 * rx^2 * ry^2
class MidpointWalk {
 public:
  // Starts at row t, whose W the walk takes from half_width.
  MidpointWalk(const Radii& r, int64_t t) noexcept
      : a2_(static_cast<int64_t>(r.a2)), b2_(static_cast<int64_t>(r.b2)), b_(static_cast<int64_t>(r.b)), t_(t) {
    x_ = half_width(r, static_cast<uint64_t>(t));
    const int64_t bound = 4 * a2_ * b2_;
    side_ = b2_ * x_ - a2_ * t_;
    flat_ = 4 * b2_ * x_ * x_ + a2_ * (2 * t_ - 1) * (2 * t_ - 1) - bound;
    steep_ = b2_ * (2 * x_ - 1) * (2 * x_ - 1) + 4 * a2_ * t_ * t_ - bound;
  }

  // W of the row the walk is on; then it moves to the next row out.
  [[nodiscard]] int64_t Next() noexcept {
    const int64_t width = x_;
    if (t_ >= b_) {
      x_ = -1;  // past the top
    } else {
      flat_ += 8 * a2_ * t_;
      steep_ += 4 * a2_ * (2 * t_ + 1);
      side_ -= a2_;
      ++t_;
      while (x_ > 0 && !inside()) step_in();
    }
    return width;
  }

 private:
  // The test of (x, t) off the axes; the axes themselves pass (x = 0 here).
  [[nodiscard]] bool inside() const noexcept {
    if (side_ < 0) return flat_ < 0;
    if (side_ > 0) return steep_ < 0;
    return flat_ < 0 || steep_ < 0;
  }

  void step_in() noexcept {
    flat_ += 4 * b2_ * (1 - 2 * x_);
    steep_ -= 8 * b2_ * (x_ - 1);
    side_ -= b2_;
    --x_;
  }

  int64_t a2_, b2_, b_;
  int64_t t_, x_ = 0;
  int64_t side_ = 0, flat_ = 0, steep_ = 0;
};

// Columns cx + from .. cx + to of row y, cut to the clip rectangle's columns;
// y lies on it.
void draw_span(int64_t y, int64_t from, int64_t to, const Rect& clip) noexcept {
  from = std::max(from, clip.left);
  to = std::min(to, clip.right);
  if (from <= to) detail::FillSpan(detail::PixelAt(from, y), static_cast<size_t>(to - from + 1), CC);
}

// One row of the ellipse at screen row y, given W of its row and of the row
// beyond.
void draw_row(int64_t cx, int64_t y, int64_t width, int64_t beyond, bool filled, const Rect& clip) noexcept {
  const int64_t inner = filled ? 0 : std::min(width, beyond + 1);
  if (inner == 0) {
    draw_span(y, cx - width, cx + width, clip);
  } else {
    draw_span(y, cx - width, cx - inner, clip);
    draw_span(y, cx + inner, cx + width, clip);
  }
}

// Rows first_t .. last_t of the ellipse, above and below the centre, those of
// them that lie within the clip rectangle's rows.
template <typename Widths>
void draw_rows(Widths widths, int64_t cx, int64_t cy, int64_t first_t, int64_t last_t, bool filled,
               const Rect& clip) noexcept {
  int64_t width = widths.Next();
  for (int64_t t = first_t; t <= last_t; ++t) {
    const int64_t beyond = widths.Next();
    if (cy - t >= clip.top && cy - t <= clip.bottom) draw_row(cx, cy - t, width, beyond, filled, clip);
    if (t != 0 && cy + t >= clip.top && cy + t <= clip.bottom) draw_row(cx, cy + t, width, beyond, filled, clip);
    width = beyond;
  }
}

// A filled ellipse that lies wholly inside the clip rectangle, walked: the
// span of each row stored as it is, with nothing to cut.
void fill_inside(MidpointWalk widths, int64_t cx, int64_t cy, int64_t ry) noexcept {
  const tColor color = CC;
  tColor* const centre = detail::PixelAt(cx, cy);
  int64_t width = widths.Next();
  detail::FillSpan(centre - width, static_cast<size_t>(2 * width + 1), color);
  for (ptrdiff_t row = kScreenWidth; row <= ry * kScreenWidth; row += kScreenWidth) {
    width = widths.Next();
    detail::FillSpan(centre - row - width, static_cast<size_t>(2 * width + 1), color);
    detail::FillSpan(centre + row - width, static_cast<size_t>(2 * width + 1), color);
  }
}

void draw_ellipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool filled, const Rect& clip) noexcept {
  if (rx < 0 || ry < 0 || clip.Empty()) return;
  const int64_t top = std::max(cy - ry, clip.top), bottom = std::min(cy + ry, clip.bottom);
  if (top > bottom || cx + rx < clip.left || cx - rx > clip.right) return;
  // The rows top .. bottom are rows t = |y - cy| of the quarter: one run of t
  // from the nearest to the farthest, through 0 when the centre's row is among
  // them.
  const int64_t near = top <= cy && cy <= bottom ? 0 : std::min(std::abs(top - cy), std::abs(bottom - cy));
  const int64_t far = std::max(std::abs(top - cy), std::abs(bottom - cy));
  const auto a = static_cast<uint64_t>(rx), b = static_cast<uint64_t>(ry);
  const Radii r{a, b, a * a, b * b};
  const bool inside = cx - rx >= clip.left && cx + rx <= clip.right && cy - ry >= clip.top && cy + ry <= clip.bottom;
  if (filled && inside) {
    fill_inside(MidpointWalk(r, 0), cx, cy, ry);
  } else if (rx <= kWalkedRadius && ry <= kWalkedRadius) {
    draw_rows(MidpointWalk(r, near), cx, cy, near, far, filled, clip);
  } else {
    draw_rows(DirectWidths(r, near), cx, cy, near, far, filled, clip);
  }
}

}  // namespace

void Circle(int32_t x, int32_t y, int32_t r) noexcept { Ellipse(x, y, r, r); }

void DrawCircle(int32_t x, int32_t y, int32_t r) noexcept { DrawEllipse(x, y, r, r); }

void FillCircle(int32_t x, int32_t y, int32_t r) noexcept { FillEllipse(x, y, r, r); }

void DrawFillCircle(int32_t x, int32_t y, int32_t r) noexcept { DrawFillEllipse(x, y, r, r); }

void Ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept {
  draw_ellipse(int64_t{x} + XLeft, int64_t{y} + YTop, rx, ry, false, detail::ViewportOnScreen());
}

void DrawEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept {
  draw_ellipse(x, y, rx, ry, false, detail::kScreenRect);
}

void FillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept {
  draw_ellipse(int64_t{x} + XLeft, int64_t{y} + YTop, rx, ry, true, detail::ViewportOnScreen());
}

void DrawFillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept {
  draw_ellipse(x, y, rx, ry, true, detail::kScreenRect);
}

}  // namespace graphics
