// The unclipped line: Bresenham's walk, normalised so that it always runs
// left to right (lines wider than high) or top to bottom (all others).
//
// Pixel j of the walk (j steps along the major axis from the start) lies
//   m(j) = ceil(j * dminor / dmajor - 1/2)
// steps along the minor axis: the nearest integer, an exact half toward the
// start. That is the pixel the error-term walk reaches, which steps
// diagonally from pixel j exactly when
//   e(j) = 2 * dminor * (j + 1) - dmajor * (2 * m(j) + 1) > 0.
// The walk is drawn run by run instead of pixel by pixel: the pixels of one
// minor offset form a span of a row or a column, stored in one go. A line on
// the screen takes its run ends from a fixed-point accumulator, which needs
// no test per run; a line off the screen is drawn only over the pixels that
// lie on it, from the first such j, whose pixel and run follow from the
// formula for m, its run lengths from a running remainder. Short lines on the
// screen skip the runs: up to 64 pixels they are walked pixel by pixel, and
// up to three they are stored outright.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/clip_arithmetic.h"
#include <raster/core.h>
#include "core/span_fill.h"

namespace graphics {
namespace {

using detail::MulAddDivFloor;

// Lines whole on the screen of at most this many pixels are walked pixel by
// pixel: their runs are too few to pay for the division and the choice of
// store that setting runs up takes.
constexpr int32_t kShortLine = 64;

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

// m(j), the minor-axis offset of pixel j; 0 <= j <= dmajor.
[[nodiscard]] int64_t minor_offset(const Walk& w, int64_t j) noexcept {
  assert(0 <= j && j <= w.dmajor);
  if (w.dmajor == 0) return 0;
  const uint64_t u = static_cast<uint64_t>(w.dmajor);
  return static_cast<int64_t>(
      MulAddDivFloor(static_cast<uint64_t>(j), 2 * static_cast<uint64_t>(w.dminor), u - 1, 2 * u));
}

// True when pixel j of w lies on the screen; 0 <= j <= dmajor.
[[maybe_unused]] [[nodiscard]] bool step_on_screen(const Walk& w, int64_t j) noexcept {
  const int64_t major = w.start_major + j, minor = w.start_minor + w.minor_sign * minor_offset(w, j);
  const int64_t x = w.x_major ? major : minor, y = w.x_major ? minor : major;
  return 0 <= x && x < kScreenWidth && 0 <= y && y < kScreenHeight;
}

// True when p is the pixel of a step j of w and pixels j to j + pixels - 1
// all lie on the screen: p lies in Buf and so does the last of them, both
// coordinates being monotonic along the walk. For the debug build's checks.
[[maybe_unused]] [[nodiscard]] bool on_screen_from(const Walk& w, const tColor* p, uint64_t pixels) noexcept {
  const ptrdiff_t offset = p - &Buf[0][0];
  if (pixels == 0 || offset < 0 || offset >= ptrdiff_t{kScreenWidth} * kScreenHeight) return false;
  const int64_t x = offset % kScreenWidth, y = offset / kScreenWidth;
  const int64_t j = (w.x_major ? x : y) - w.start_major, last = j + static_cast<int64_t>(pixels) - 1;
  return j >= 0 && last <= w.dmajor && (w.x_major ? y : x) == w.start_minor + w.minor_sign * minor_offset(w, j) &&
         step_on_screen(w, last);
}

// The walk drawn run by run. A run is the pixels that share one minor-axis
// offset t: a span of a row (x-major) or of a column (y-major). The run of t
// ends at step J1(t) = floor((2t + 1) * dmajor / (2 * dminor)), so with
// 2 * dmajor = whole * (2 * dminor) + extra, every run after the first has
// whole or whole + 1 pixels, the carry of a running remainder deciding which.
struct Runs {
  uint64_t first;      // pixels of the first run drawn
  uint64_t whole;      // dmajor / dminor
  uint64_t extra;      // 2 * (dmajor mod dminor)
  uint64_t remainder;  // (2t + 1) * dmajor mod (2 * dminor) for the first run's t
  uint64_t modulus;    // 2 * dminor

  // The length of the run after the last one given: whole or whole + 1.
  [[nodiscard]] uint64_t next() noexcept {
    remainder += extra;
    if (remainder < modulus) return whole;
    remainder -= modulus;
    return whole + 1;
  }
};

// The runs of a walk from j = 0 (dminor > 0).
[[nodiscard]] Runs runs_from_start(const Walk& w) noexcept {
  assert(w.dminor > 0);
  const auto major = static_cast<uint64_t>(w.dmajor), modulus = 2 * static_cast<uint64_t>(w.dminor);
  return {major / modulus + 1, 2 * major / modulus, 2 * major % modulus, major % modulus, modulus};
}

// The same runs for a line whose every pixel lies on the screen, their ends
// from a fixed-point accumulator: with scale = ceil(2^32 / (2 * dminor)),
// J1(t) = ((2t + 1) * dmajor * scale) >> 32. That is exact while
// (2t + 1) * dmajor * 2 * dminor < 2^32, true for every t < dminor when
// dmajor < 640 (4 * 639^3 < 2^32); the run of t = dminor, the last, only has to
// come out long enough, and scale rounds up. The accumulator takes one
// addition per run and no test, so the runs do not wait on a branch.
struct FixedRuns {
  uint64_t first;  // pixels of the first run
  uint64_t whole;  // dmajor / dminor
  uint64_t sum;    // (2t + 1) * dmajor * scale for the last run given
  uint64_t step;   // 2 * dmajor * scale
  uint64_t end;    // sum >> 32, the step where the last run given ends

  [[nodiscard]] uint64_t next() noexcept {
    sum += step;
    const uint64_t last_end = end;
    end = sum >> 32;
    return end - last_end;
  }
};

static_assert(4 * uint64_t{kScreenWidth - 1} * (kScreenWidth - 1) * (kScreenWidth - 1) < (uint64_t{1} << 32) &&
              kScreenHeight <= kScreenWidth);

// The runs of a walk from j = 0 whose pixels all lie on the screen (dminor > 0).
[[nodiscard]] FixedRuns fixed_runs_from_start(const Walk& w) noexcept {
  assert(w.dminor > 0 && step_on_screen(w, 0) && step_on_screen(w, w.dmajor));
  const auto major = static_cast<uint64_t>(w.dmajor), minor = static_cast<uint64_t>(w.dminor);
  const uint64_t scale = ((uint64_t{1} << 32) + 2 * minor - 1) / (2 * minor);
  // floor(2 * dmajor / (2 * dminor)) by the same arithmetic, without a division.
  const uint64_t sum = major * scale, step = 2 * major * scale;
  return {(sum >> 32) + 1, step >> 32, sum, step, sum >> 32};
}

// One run of a y-major walk: a column of n pixels from p down.
void store_column(tColor* p, uint64_t n, tColor color) noexcept {
  for (; n != 0; --n, p += kScreenWidth) *p = color;
}

// The middle runs of a y-major walk, those before the last: columns, each
// pixel a row below the last. A run stores `whole` pixels, then one more
// either below them (a run of whole + 1) or again on its first pixel, so
// that no loop waits on the run's length. kWhole, where not 0, is whole
// known at compile time, and the column's stores need no loop at all. On
// return p is the last run, of `run` pixels or fewer.
template <uint64_t kWhole, typename RunSource>
void middle_columns(tColor*& p, uint64_t& pixels, uint64_t& run, ptrdiff_t minor_step, RunSource& r,
                    tColor color) noexcept {
  const uint64_t whole = kWhole != 0 ? kWhole : r.whole;
  assert(whole == r.whole && whole >= 1);
  const auto whole_rows = static_cast<ptrdiff_t>(whole) * kScreenWidth;
  while (run < pixels) {
    store_column(p, whole, color);
    *(run > whole ? p + whole_rows : p) = color;
    pixels -= run;
    p += static_cast<ptrdiff_t>(run) * kScreenWidth + minor_step;
    run = r.next();
  }
}

// The runs of a y-major walk (whole >= 1), the commonest short runs with
// their column stores unrolled.
template <typename RunSource>
void draw_columns(tColor* p, uint64_t pixels, ptrdiff_t minor_step, RunSource r, tColor color) noexcept {
  uint64_t run = std::min(r.first, pixels);
  store_column(p, run, color);
  pixels -= run;
  if (pixels == 0) return;
  p += static_cast<ptrdiff_t>(run) * kScreenWidth + minor_step;
  run = r.next();
  if (r.whole == 2) {
    middle_columns<2>(p, pixels, run, minor_step, r, color);
  } else if (r.whole == 3) {
    middle_columns<3>(p, pixels, run, minor_step, r, color);
  } else {
    middle_columns<0>(p, pixels, run, minor_step, r, color);
  }
  store_column(p, std::min(run, pixels), color);
}

// The colour word repeated over 16 bytes.
struct Pattern {
  uint64_t words[2];
};

// The middle runs of an x-major walk, those before the last, when each has
// kWidth to 2 * kWidth pixels (kWidth <= whole < 2 * kWidth): two overlapping
// stores of kWidth pixels per run, and no test of its length. On return p is
// the last run, of `run` pixels or fewer.
template <size_t kWidth, typename RunSource>
void middle_rows(tColor*& p, uint64_t& pixels, uint64_t& run, ptrdiff_t row_step, RunSource& r,
                 const Pattern& pattern) noexcept {
  static_assert(kWidth * sizeof(tColor) <= sizeof(Pattern));
  assert(kWidth <= r.whole && r.whole < 2 * kWidth);
  while (run < pixels) {
    std::memcpy(p, pattern.words, kWidth * sizeof(tColor));
    std::memcpy(p + static_cast<size_t>(run) - kWidth, pattern.words, kWidth * sizeof(tColor));
    pixels -= run;
    p += static_cast<ptrdiff_t>(run) + row_step;
    run = r.next();
  }
}

// The runs of an x-major walk: spans of rows.
template <typename RunSource>
void draw_rows(tColor* p, uint64_t pixels, ptrdiff_t row_step, RunSource r, tColor color) noexcept {
  uint64_t run = std::min(r.first, pixels);
  detail::FillSpan(p, static_cast<size_t>(run), color);
  pixels -= run;
  if (pixels == 0) return;
  p += static_cast<ptrdiff_t>(run) + row_step;
  run = r.next();
  const uint64_t four = uint64_t{color} * 0x0001000100010001u;
  const Pattern pattern{{four, four}};
  if (r.whole >= 16) {
    while (run < pixels) {
      detail::FillSpan(p, static_cast<size_t>(run), color);
      pixels -= run;
      p += static_cast<ptrdiff_t>(run) + row_step;
      run = r.next();
    }
  } else if (r.whole >= 8) {
    middle_rows<8>(p, pixels, run, row_step, r, pattern);
  } else if (r.whole >= 4) {
    middle_rows<4>(p, pixels, run, row_step, r, pattern);
  } else if (r.whole >= 2) {
    middle_rows<2>(p, pixels, run, row_step, r, pattern);
  } else {
    middle_rows<1>(p, pixels, run, row_step, r, pattern);
  }
  detail::FillSpan(p, static_cast<size_t>(std::min(run, pixels)), color);
}

// Keeps the branch it stands in. For the browser build clang turns a step's
// two arms into selects, which its engine chains through the flags at about
// three times the cost of the predicted branch; the empty statement, which
// the compiler may not move or drop, stops that and emits nothing.
inline void keep_branch() noexcept {
#if defined(__wasm__)
  asm volatile("");
#endif
}

// The walk pixel by pixel by its error term from p, the pixel whose term is
// error, for `steps` more pixels: a straight step while the term is at most
// 0, a diagonal one otherwise. Two pixels a turn: with one, the loop's own
// count and branch made short lines slower than a plain walk.
inline void step_pixels(tColor* p, int64_t steps, ptrdiff_t straight_step, ptrdiff_t diagonal_step, int64_t error,
                        int64_t straight_increment, int64_t diagonal_increment, tColor color) noexcept {
  auto step = [&] {
    if (error > 0) {
      keep_branch();
      p += diagonal_step;
      error += diagonal_increment;
    } else {
      p += straight_step;
      error += straight_increment;
    }
    *p = color;
  };
  *p = color;
  if ((steps & 1) != 0) step();
  for (steps >>= 1; steps != 0; --steps) {
    step();
    step();
  }
}

// The y-major walk w pixel by pixel, for lines whose runs have one or two
// pixels, too few to pay for setting each run up. error is the error term of
// p, the first pixel drawn.
void step_walk(const Walk& w, tColor* p, uint64_t pixels, int64_t error, tColor color) noexcept {
  const ptrdiff_t straight_step = w.x_major ? 1 : kScreenWidth;
  const ptrdiff_t diagonal_step = straight_step + (w.x_major ? kScreenWidth : 1) * static_cast<ptrdiff_t>(w.minor_sign);
  step_pixels(p, static_cast<int64_t>(pixels) - 1, straight_step, diagonal_step, error, 2 * w.dminor,
              2 * (w.dminor - w.dmajor), color);
}

// The error term of the step walk's first pixel, which lies r.first pixels
// from the end of its run: e = 2 * dminor * (2 - r.first) - r.remainder.
[[nodiscard]] int64_t first_error(const Walk& w, const Runs& r) noexcept {
  return 2 * w.dminor * (2 - static_cast<int64_t>(r.first)) - static_cast<int64_t>(r.remainder);
}

// Fixed-point runs start at j = 0, whose error term is e(0) = 2 * dminor - dmajor.
[[nodiscard]] int64_t first_error(const Walk& w, const FixedRuns&) noexcept { return 2 * w.dminor - w.dmajor; }

// Draws `pixels` pixels of the walk w in color from p, which holds its pixel
// j with runs r, the first run first: rows for an x-major walk, the step walk
// for a y-major one whose runs have one or two pixels, columns for the rest.
// The caller guarantees that every one of them lies on the screen; p never
// moves past the last.
template <typename RunSource>
void draw_walk(const Walk& w, tColor* p, uint64_t pixels, const RunSource& r, tColor color) noexcept {
  assert(on_screen_from(w, p, pixels));
  if (w.x_major) {
    draw_rows(p, pixels, kScreenWidth * static_cast<ptrdiff_t>(w.minor_sign), r, color);
  } else if (w.dminor != 0 && r.whole < 2) {
    step_walk(w, p, pixels, first_error(w, r), color);
  } else {
    draw_columns(p, pixels, static_cast<ptrdiff_t>(w.minor_sign), r, color);
  }
}

// A walk without minor steps is one run.
[[nodiscard]] Runs single_run(uint64_t pixels) noexcept { return {pixels, 0, 0, 0, 1}; }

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
void walk_on_screen_part(const Walk& w, tColor color) noexcept {
  const int64_t major_last = (w.x_major ? kScreenWidth : kScreenHeight) - 1;
  const int64_t minor_last = (w.x_major ? kScreenHeight : kScreenWidth) - 1;
  // The minor coordinate start_minor + minor_sign * m(j) stays within 0 .. minor_last.
  const int64_t m_low = w.minor_sign > 0 ? -w.start_minor : w.start_minor - minor_last;
  const int64_t m_high = w.minor_sign > 0 ? minor_last - w.start_minor : w.start_minor;
  const int64_t first = std::max({int64_t{0}, -w.start_major, first_step_reaching(w, m_low)});
  const int64_t last = std::min({w.dmajor, major_last - w.start_major, last_step_within(w, m_high)});
  if (first > last) return;
  const int64_t m_first = minor_offset(w, first);
  tColor* const p = pixel_address(w, w.start_major + first, w.start_minor + w.minor_sign * m_first);
  const auto pixels = static_cast<uint64_t>(last - first + 1);
  if (w.dminor == 0) {
    draw_walk(w, p, pixels, single_run(pixels), color);
    return;
  }
  // The run of m(first) ends at J1(m(first)); the remainder that goes with it
  // in wrapping arithmetic, since the terms may pass 2^64 and it never does.
  Runs r = runs_from_start(w);
  const uint64_t t_odd = 2 * static_cast<uint64_t>(m_first) + 1;
  const uint64_t run_end = MulAddDivFloor(t_odd, static_cast<uint64_t>(w.dmajor), 0, r.modulus);
  r.first = run_end - static_cast<uint64_t>(first) + 1;
  r.remainder = t_odd * static_cast<uint64_t>(w.dmajor) - run_end * r.modulus;
  draw_walk(w, p, pixels, r, color);
}

// The whole walk w, every pixel of which lies on the screen.
void draw_whole_walk(const Walk& w, tColor color) noexcept {
  tColor* const p = pixel_address(w, w.start_major, w.start_minor);
  const auto pixels = static_cast<uint64_t>(w.dmajor) + 1;
  if (w.dminor == 0) {
    draw_walk(w, p, pixels, single_run(pixels), color);
  } else {
    draw_walk(w, p, pixels, fixed_runs_from_start(w), color);
  }
}

// A line of 4 to kShortLine pixels whole on the screen, pixel by pixel
// from its left end (wider than high) or its upper end; dx and dy are its
// extents. Each axis has a walk of its own, whose straight step is a
// constant.
inline void draw_short_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
                            tColor color) noexcept {
  if (dx > dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    step_pixels(&Buf[static_cast<size_t>(y1)][static_cast<size_t>(x1)], dx, 1,
                1 + (y2 > y1 ? kScreenWidth : -kScreenWidth), 2 * dy - dx, 2 * dy, 2 * (dy - dx), color);
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    step_pixels(&Buf[static_cast<size_t>(y1)][static_cast<size_t>(x1)], dy, kScreenWidth,
                kScreenWidth + (x2 > x1 ? 1 : -1), 2 * dx - dy, 2 * dx, 2 * (dx - dy), color);
  }
}

// A line of one to three pixels whole on the screen: its ends and, for
// three, the pixel between them. That is the midpoint, except along an
// extent of 1, the minor one, where the middle pixel keeps the walk's start:
// the left end of a line wider than high, else the upper end.
inline void draw_tiny_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
                           tColor color) noexcept {
  Buf[static_cast<size_t>(y1)][static_cast<size_t>(x1)] = color;
  Buf[static_cast<size_t>(y2)][static_cast<size_t>(x2)] = color;
  if (std::max(dx, dy) < 2) return;
  const int32_t x = (dx & 1) != 0 ? (y1 < y2 ? x1 : x2) : (x1 + x2) / 2;
  const int32_t y = (dy & 1) != 0 ? (x1 < x2 ? y1 : y2) : (y1 + y2) / 2;
  Buf[static_cast<size_t>(y)][static_cast<size_t>(x)] = color;
}

// Lines whole on the screen, but not short. Out of line, as is the next, so
// that DrawLine's path for short lines saves no registers for them.
[[gnu::noinline]] void draw_long_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tColor color) noexcept {
  draw_whole_walk(normalise(x1, y1, x2, y2), color);
}

// Lines not whole on the screen.
[[gnu::noinline]] void draw_cut_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tColor color) noexcept {
  walk_on_screen_part(normalise(x1, y1, x2, y2), color);
}

}  // namespace

// Short lines on the screen are drawn here and the others handed on, so that
// a short line pays only for its own few instructions. It starts on a 64-byte
// line, so that the short lines' loops within it keep their place in the
// instruction fetch whatever code comes before it in a program: 16 bytes
// further on, steep lines of 4 to 8 pixels took 10 to 18 % longer.
[[gnu::aligned(64)]] void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
  const tColor color = CC;
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) {
    draw_cut_line(x1, y1, x2, y2, color);
    return;
  }
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int32_t major = std::max(dx, dy);
  if (major >= kShortLine) {
    draw_long_line(x1, y1, x2, y2, color);
  } else if (major > 2) {
    draw_short_line(x1, y1, x2, y2, dx, dy, color);
  } else {
    draw_tiny_line(x1, y1, x2, y2, dx, dy, color);
  }
}

}  // namespace graphics
