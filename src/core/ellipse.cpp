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
// W comes from the midpoint walk, at any radii: the tests' terms at the pixel
// (x, t), kept exactly modulo 2^64 or 2^128 and updated by additions as x and
// t move, W(t + 1) stepping in from W(t). The first row, and past radius 4096
// a row after one that took many steps, starts instead from a floating-point
// estimate, so that a row costs about the same however far its W lies from
// the last one; the terms then settle W exactly, outwards while the next pixel
// passes and inwards while this one fails.
//
// Before that, what the clip rectangle decides at once: a shape that misses
// it draws nothing, an outline whose inside holds the whole rectangle neither,
// and a fill around the whole rectangle is the rectangle; a circle's outline
// that fits in the rows it is drawn in takes the classic octant walk; and the
// clip's columns bound the rows walked.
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

using detail::Rect;

// Integers modulo 2^64: the walk's terms where their true values stay below
// 2^63 in magnitude, so that the sign reads right.
class Mod64 {
 public:
  explicit Mod64(uint64_t v) noexcept : v_(v) {}
  Mod64& operator+=(Mod64 o) noexcept {
    v_ += o.v_;
    return *this;
  }
  Mod64& operator-=(Mod64 o) noexcept {
    v_ -= o.v_;
    return *this;
  }
  [[nodiscard]] friend Mod64 operator+(Mod64 p, Mod64 q) noexcept { return p += q; }
  [[nodiscard]] friend Mod64 operator-(Mod64 p, Mod64 q) noexcept { return p -= q; }
  [[nodiscard]] friend Mod64 operator*(Mod64 p, uint64_t m) noexcept { return Mod64(p.v_ * m); }
  [[nodiscard]] bool Negative() const noexcept { return static_cast<int64_t>(v_) < 0; }
  [[nodiscard]] bool Zero() const noexcept { return v_ == 0; }

 private:
  uint64_t v_;
};

// Integers modulo 2^128, for terms up to 2^127 in magnitude.
class Mod128 {
 public:
  explicit Mod128(uint64_t v) noexcept : lo_(v) {}
  Mod128& operator+=(Mod128 o) noexcept {
    lo_ += o.lo_;
    hi_ += o.hi_ + (lo_ < o.lo_ ? 1 : 0);
    return *this;
  }
  Mod128& operator-=(Mod128 o) noexcept {
    hi_ -= o.hi_ + (lo_ < o.lo_ ? 1 : 0);
    lo_ -= o.lo_;
    return *this;
  }
  [[nodiscard]] friend Mod128 operator+(Mod128 p, Mod128 q) noexcept { return p += q; }
  [[nodiscard]] friend Mod128 operator-(Mod128 p, Mod128 q) noexcept { return p -= q; }
  [[nodiscard]] friend Mod128 operator*(Mod128 p, uint64_t m) noexcept {
    const detail::Wide low = detail::MultiplyWide(p.lo_, m);
    Mod128 product(low.lo);
    product.hi_ = low.hi + p.hi_ * m;
    return product;
  }
  [[nodiscard]] bool Negative() const noexcept { return static_cast<int64_t>(hi_) < 0; }
  [[nodiscard]] bool Zero() const noexcept { return hi_ == 0 && lo_ == 0; }

 private:
  uint64_t hi_ = 0, lo_;
};

struct Radii {
  uint64_t a, b;  // rx, ry: 0 .. 2^31 - 1
};

// Radii up to this are walked a pixel at a time: the walk takes at most this
// many inward steps in all. Larger ones jump where the rows' steps are many.
constexpr uint64_t kWalkedRadius = 4096;

// W(t), W(t + 1), ... by the midpoint walk. At the pixel (x, t) it keeps the
// side of the 45-degree line and both tests' terms, less their bound:
//   side  = ry^2 * x - rx^2 * t
//   flat  = 4 * ry^2 * x^2 + rx^2 * (2t - 1)^2 - 4 * rx^2 * ry^2
//   steep = ry^2 * (2x - 1)^2 + 4 * rx^2 * t^2 - 4 * rx^2 * ry^2
// A circle's terms all share the factor r^2, which kCircle leaves out: its
// weights rx^2 and ry^2 become 1. The terms are read only near the curve,
// where a circle's stay below 2^40 whatever its radius; an ellipse's take
// Mod128 unless its radii are small. Without kJumps every row steps in one
// pixel at a time, as suits radii up to kWalkedRadius.
template <typename Term, bool kCircle, bool kJumps>
class MidpointWalk {
 public:
  // Starts at row t, 0 <= t <= ry.
  [[gnu::always_inline]] MidpointWalk(const Radii& r, int64_t t) noexcept
      : wa_(kCircle ? 1 : r.a * r.a),
        wb_(kCircle ? 1 : r.b * r.b),
        a_(static_cast<int64_t>(r.a)),
        top_(static_cast<int64_t>(r.b)),
        t_(t),
        x_(t == 0 ? static_cast<int64_t>(r.a) : estimate(t)) {
    const auto x = static_cast<uint64_t>(x_), u = static_cast<uint64_t>(t);
    const Term bound = wa() * (4 * r.b * r.b);
    side_ = wb() * x - wa() * u;
    flat_ = wb() * (4 * x * x) + wa() * ((2 * u - 1) * (2 * u - 1)) - bound;
    steep_ = wb() * ((2 * x - 1) * (2 * x - 1)) + wa() * (4 * u * u) - bound;
    if (t > 0) {
      step_out();
      step_in();
    }
  }

  // W of the row the walk is on.
  [[nodiscard]] int64_t Width() const noexcept { return x_; }

  // W of the row the walk is on; then it moves to the next row out.
  [[nodiscard]] int64_t Next() noexcept {
    const int64_t width = x_;
    if (t_ >= top_) {
      x_ = -1;  // past the top
      return width;
    }
    const auto t = static_cast<uint64_t>(t_);
    flat_ += wa() * (8 * t);
    steep_ += wa() * (8 * t + 4);
    side_ -= wa();
    ++t_;
    // Without a jump, x = W(t - 1) >= W(t) and only steps in.
    if constexpr (kJumps) {
      if (last_steps_ > kEstimatedSteps) jump();
    }
    step_in();
    if constexpr (kJumps) last_steps_ = width - x_;
    return width;
  }

 private:
  static constexpr int64_t kEstimatedSteps = 16;

  [[nodiscard]] Term wa() const noexcept { return kCircle ? Term(1) : wa_; }
  [[nodiscard]] Term wb() const noexcept { return kCircle ? Term(1) : wb_; }

  // Near W(t), 1 <= t <= ry: the column where the flat test's midpoint row
  // t - 1/2 meets the curve, rx / (2 ry) * sqrt((2ry)^2 - (2t - 1)^2), within
  // a pixel or two of W(t). The slope rx / (2 ry) is worked out at the first
  // estimate.
  [[nodiscard]] int64_t estimate(int64_t t) noexcept {
    const auto u = static_cast<uint64_t>(t), b = static_cast<uint64_t>(top_);
    if (slope_ == 0) slope_ = static_cast<double>(a_) / static_cast<double>(2 * b);
    const double root = std::sqrt(static_cast<double>((2 * b - 2 * u + 1) * (2 * b + 2 * u - 1)));
    return std::min(static_cast<int64_t>(slope_ * root), a_);
  }

  // The test of (x, t) off the axes, from its terms; the axes themselves pass.
  [[nodiscard]] static bool passes(const Term& side, const Term& flat, const Term& steep) noexcept {
    if (side.Negative()) return flat.Negative();
    if (!side.Zero()) return steep.Negative();
    return flat.Negative() || steep.Negative();
  }

  // Where the last row took many steps: inwards to the estimate, then
  // outwards while the next pixel passes. The next row's estimate is worked
  // out ahead, off the path that the walk waits on. Kept out of line, so that
  // the common row inlines.
  [[gnu::noinline]] void jump() noexcept {
    const int64_t estimated = ahead_row_ == t_ ? ahead_ : estimate(t_);
    if (t_ < top_) {
      ahead_ = estimate(t_ + 1);
      ahead_row_ = t_ + 1;
    }
    const int64_t n = x_ - estimated;
    if (n <= 0) return;
    const auto m = static_cast<uint64_t>(n), x = static_cast<uint64_t>(x_);
    flat_ -= wb() * (4 * m * (2 * x - m));
    steep_ -= wb() * (4 * m * (2 * x - 1 - m));
    side_ -= wb() * m;
    x_ -= n;
    step_out();
  }

  // Outwards while the next pixel passes (t >= 1).
  void step_out() noexcept {
    for (;;) {
      const auto x = static_cast<uint64_t>(x_);
      const Term side = side_ + wb(), flat = flat_ + wb() * (8 * x + 4), steep = steep_ + wb() * (8 * x);
      if (!passes(side, flat, steep)) return;
      side_ = side;
      flat_ = flat;
      steep_ = steep;
      ++x_;
    }
  }

  // Inwards while this pixel fails (t >= 1); the axis passes.
  void step_in() noexcept {
    while (x_ > 0 && !passes(side_, flat_, steep_)) {
      const auto x = static_cast<uint64_t>(x_);
      flat_ -= wb() * (8 * x - 4);
      steep_ -= wb() * (8 * x - 8);
      side_ -= wb();
      --x_;
    }
  }

  Term wa_, wb_;
  int64_t a_, top_;
  double slope_ = 0;  // rx / (2 ry), once estimated
  int64_t t_, x_;
  int64_t last_steps_ = 0;
  int64_t ahead_row_ = 0, ahead_ = 0;  // the estimate of row ahead_row_ >= 1
  Term side_{0}, flat_{0}, steep_{0};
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
// them that lie within the clip rectangle's rows. Inlined, as the walk's
// constructor is, so that the walk's terms stay in registers.
template <typename Widths>
[[gnu::always_inline]] inline void draw_rows(Widths widths, int64_t cx, int64_t cy, int64_t first_t, int64_t last_t,
                                             bool filled, const Rect& clip) noexcept {
  int64_t width = widths.Next();
  for (int64_t t = first_t; t <= last_t; ++t) {
    const int64_t beyond = widths.Next();
    if (cy - t >= clip.top && cy - t <= clip.bottom) draw_row(cx, cy - t, width, beyond, filled, clip);
    if (t != 0 && cy + t >= clip.top && cy + t <= clip.bottom) draw_row(cx, cy + t, width, beyond, filled, clip);
    width = beyond;
  }
}

// Distance from c to the nearest of the columns (or rows) low .. high: 0
// when c lies among them.
[[nodiscard]] int64_t nearest(int64_t low, int64_t high, int64_t c) noexcept {
  return c < low ? low - c : c > high ? c - high : 0;
}

// W(t) of the ellipse with radii r, any t >= 0.
template <typename Walk>
[[nodiscard]] int64_t half_width(const Radii& r, int64_t t) noexcept {
  return t > static_cast<int64_t>(r.b) ? -1 : Walk(r, t).Width();
}

// Rows near .. far of an ellipse that the clip rectangle cuts, less those that
// its columns decide. Swapping the radii transposes the set, so the last row t
// that column x of it reaches is W(x) of the ellipse with the radii swapped.
// No row past the height of the nearest column reaches the clip's columns.
// The fill's rows up to the height of the farthest column cover all of them:
// a rectangle above the centre and one below. And while row t + 1 still
// reaches the column beyond the farthest, W(t + 1) > far, the outline of row
// t lies wholly beyond them.
template <typename Walk>
void draw_clipped(const Radii& r, int64_t cx, int64_t cy, int64_t near, int64_t far, bool filled,
                  const Rect& clip) noexcept {
  const Radii columns{r.b, r.a};
  const int64_t near_x = nearest(clip.left, clip.right, cx), far_x = std::max(cx - clip.left, clip.right - cx);
  if (near_x > 0) far = std::min(far, half_width<Walk>(columns, near_x));
  if (filled) {
    const int64_t full = std::min(far, half_width<Walk>(columns, far_x));
    if (full >= near) {
      detail::FillRect({clip.left, std::max(cy - full, clip.top), clip.right, std::min(cy - near, clip.bottom)}, CC);
      detail::FillRect(
          {clip.left, std::max(cy + std::max<int64_t>(near, 1), clip.top), clip.right, std::min(cy + full, clip.bottom)},
          CC);
      near = full + 1;
    }
  } else {
    near = std::max(near, half_width<Walk>(columns, far_x + 1));
  }
  if (near <= far) draw_rows(Walk(r, near), cx, cy, near, far, filled, clip);
}

// A filled ellipse that lies wholly inside the clip rectangle: the span of
// each row stored as it is, with nothing to cut.
template <typename Widths>
void fill_inside(Widths widths, int64_t cx, int64_t cy, int64_t ry) noexcept {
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

// The classic midpoint circle of radius r, each pixel of its first octant
// handed to plot(dx, dy) in all eight (those on the axes and the diagonals
// more than once).
template <typename Plot>
void midpoint_circle(int64_t r, Plot plot) noexcept {
  int64_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    plot(x, y);
    plot(-x, y);
    plot(x, -y);
    plot(-x, -y);
    plot(y, x);
    plot(-y, x);
    plot(y, -x);
    plot(-y, -x);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// The outline of the circle of radius r, by the classic walk: stored straight
// from the centre's address when the circle lies inside the clip rectangle,
// else each pixel tested against it.
void circle_outline(int64_t cx, int64_t cy, int64_t r, bool inside, const Rect& clip) noexcept {
  const tColor color = CC;
  if (inside) {
    tColor* const centre = detail::PixelAt(cx, cy);
    midpoint_circle(r, [centre, color](int64_t dx, int64_t dy) { centre[dy * kScreenWidth + dx] = color; });
    return;
  }
  midpoint_circle(r, [&clip, cx, cy, color](int64_t dx, int64_t dy) {
    const int64_t x = cx + dx, y = cy + dy;
    if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom) *detail::PixelAt(x, y) = color;
  });
}

// Where the point (u, v) from the centre lies against the curve
// u^2 / a^2 + v^2 / b^2 = 1, as b^2 * u^2 + a^2 * v^2 against a^2 * b^2, from
// doubles and a margin far above their rounding: -1 certainly inside, 1
// certainly on or outside, 0 too near to tell.
[[nodiscard]] int against_curve(int64_t a, int64_t b, int64_t u, int64_t v) noexcept {
  const double a2 = static_cast<double>(a) * static_cast<double>(a), b2 = static_cast<double>(b) * static_cast<double>(b);
  const double du = static_cast<double>(u), dv = static_cast<double>(v);
  const double point = b2 * du * du + a2 * dv * dv, curve = a2 * b2;
  constexpr double kMargin = 0x1p-40;  // the rounding is below 2^-50 of either side
  if (point < curve * (1 - kMargin)) return -1;
  if (point > curve * (1 + kMargin)) return 1;
  return 0;
}

// What the clip rectangle decides of an ellipse that does not lie inside it:
// whether it is done (nothing to draw, or its fill stored over the whole
// rectangle). The set is closed towards the centre along rows and columns, so
// a pixel (x, y) from the centre that the set covers has every pixel
// (x', y'), |x'| <= |x|, |y'| <= |y|, covered too. A covered pixel off the
// axes has a midpoint inside the curve, so none is when (x - 1/2, y - 1/2)
// lies on or outside it; and a pixel is covered when it lies inside the
// curve itself.
[[nodiscard]] bool decided_by_clip(int64_t cx, int64_t cy, int64_t a, int64_t b, bool filled, const Rect& clip) noexcept {
  const int64_t near_x = nearest(clip.left, clip.right, cx), near_y = nearest(clip.top, clip.bottom, cy);
  // Within the bounding box, a rectangle that reaches the centre's row or
  // column meets the set.
  if (near_x > 0 && near_y > 0 && against_curve(2 * a, 2 * b, 2 * near_x - 1, 2 * near_y - 1) > 0) return true;
  const int64_t far_x = std::max(cx - clip.left, clip.right - cx), far_y = std::max(cy - clip.top, clip.bottom - cy);
  if (filled) {
    if (against_curve(a, b, far_x, far_y) >= 0) return false;
    detail::FillRect(clip, CC);
    return true;
  }
  // Each pixel of the rectangle and its four neighbours covered: none lies on
  // the outline.
  return against_curve(a, b, far_x + 1, far_y + 1) < 0;
}

void draw_ellipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool filled, const Rect& clip) noexcept {
  if (rx < 0 || ry < 0 || clip.Empty()) return;
  const int64_t top = std::max(cy - ry, clip.top), bottom = std::min(cy + ry, clip.bottom);
  if (top > bottom || cx + rx < clip.left || cx - rx > clip.right) return;
  const bool inside = cx - rx >= clip.left && cx + rx <= clip.right && cy - ry >= clip.top && cy + ry <= clip.bottom;
  if (!inside && decided_by_clip(cx, cy, rx, ry, filled, clip)) return;
  // The classic walk visits about 0.7 r pixels of an octant: no more than the
  // rows a circle's outline is drawn in when it fits them.
  if (!filled && rx == ry && rx <= bottom - top + 1) {
    circle_outline(cx, cy, rx, inside, clip);
    return;
  }
  const auto a = static_cast<uint64_t>(rx), b = static_cast<uint64_t>(ry);
  const Radii r{a, b};
  if (filled && inside) {
    if (a == b) {
      fill_inside(MidpointWalk<Mod64, true, false>(r, 0), cx, cy, ry);
    } else {
      fill_inside(MidpointWalk<Mod64, false, false>(r, 0), cx, cy, ry);
    }
    return;
  }
  if (inside) {  // an ellipse's outline, its radii walked
    draw_rows(MidpointWalk<Mod64, false, false>(r, 0), cx, cy, 0, ry, false, clip);
    return;
  }
  // The rows top .. bottom are rows t = |y - cy| of the quarter: one run of t
  // from the nearest to the farthest, through 0 when the centre's row is among
  // them.
  const int64_t near = top <= cy && cy <= bottom ? 0 : std::min(std::abs(top - cy), std::abs(bottom - cy));
  const int64_t far = std::max(std::abs(top - cy), std::abs(bottom - cy));
  // Every term of an ellipse stays below 8 * (rx + 1)^2 * (ry + 1)^2.
  const bool walked = a <= kWalkedRadius && b <= kWalkedRadius;
  if (a == b && walked) {
    draw_clipped<MidpointWalk<Mod64, true, false>>(r, cx, cy, near, far, filled, clip);
  } else if (a == b) {
    draw_clipped<MidpointWalk<Mod64, true, true>>(r, cx, cy, near, far, filled, clip);
  } else if (walked) {
    draw_clipped<MidpointWalk<Mod64, false, false>>(r, cx, cy, near, far, filled, clip);
  } else if ((a + 1) * (b + 1) < (uint64_t{1} << 29)) {
    draw_clipped<MidpointWalk<Mod64, false, true>>(r, cx, cy, near, far, filled, clip);
  } else {
    draw_clipped<MidpointWalk<Mod128, false, true>>(r, cx, cy, near, far, filled, clip);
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
