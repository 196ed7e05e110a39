// Sprites: a part of an image drawn flipped, turned, scaled or rotated. The
// image pixel that picture pixel (u, v) shows is the sum of two terms, one of
// the column u and one of the row v (a column of the image and a row's offset,
// or, turned, the other way round), so a call works out the terms of the
// columns it draws once, in a table, and each row's as it comes. A drawn row
// is gathered from the image through them, with its Alpha, into a row of at
// most the screen's width, and put as PutImage puts a row (image_mix.h). A
// part drawn unturned and at its own width needs no gathering.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <tuple>
#include <utility>

#include "core/clip_rect.h"
#include "core/image_mix.h"
#include "core/tile_rows_simd128.h"
#include <raster/core.h>

namespace graphics {
namespace {

using detail::Rect;

// The sprite's part of the image, its turn and its picture's size: all that
// decides which image pixel a picture pixel shows.
struct Picture {
  int64_t left, top;        // the part's top-left pixel in the image
  int64_t turned_w, turned_h;  // w' and h', the part's size after the turn
  int64_t w, h;             // W and H, the picture's size
  bool flip_x, flip_y, swap;
  size_t stride;            // the image's width
};

// The picture of sprite over image; false when it draws nothing.
bool picture_of(const tImage& image, const tSprite& sprite, Picture& p) noexcept {
  const auto turn = static_cast<uint8_t>(sprite.Turn);
  if (!image.Valid() || !detail::KnownMode(sprite.Mode) || turn > 7 || sprite.ScaledWidth < 0 ||
      sprite.ScaledHeight < 0)
    return false;
  p.left = std::max<int64_t>(sprite.Left, 0);
  p.top = std::max<int64_t>(sprite.Top, 0);
  const int64_t right = std::min<int64_t>(int64_t{sprite.Left} + sprite.Width, image.Width);
  const int64_t bottom = std::min<int64_t>(int64_t{sprite.Top} + sprite.Height, image.Height);
  if (p.left >= right || p.top >= bottom) return false;
  p.flip_x = (turn & 1) != 0;
  p.flip_y = (turn & 2) != 0;
  p.swap = (turn & 4) != 0;
  p.turned_w = p.swap ? bottom - p.top : right - p.left;
  p.turned_h = p.swap ? right - p.left : bottom - p.top;
  p.w = sprite.ScaledWidth == 0 ? p.turned_w : sprite.ScaledWidth;
  p.h = sprite.ScaledHeight == 0 ? p.turned_h : sprite.ScaledHeight;
  p.stride = static_cast<size_t>(image.Width);
  return true;
}

// floor((a * t + b) / den), den > 0, for t = t0, t0 + 1, ...: one division
// to start, then additions. The callers keep a * t0 + b within 64 bits.
// floor(a / b) for b > 0; in 32 bits where both fit, a shorter division.
[[nodiscard]] int64_t floor_div(int64_t a, int64_t b) noexcept {
  if (a >= 0 && a <= UINT32_MAX && b <= UINT32_MAX) return static_cast<uint32_t>(a) / static_cast<uint32_t>(b);
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
class FloorWalk {
 public:
  FloorWalk() = default;
  FloorWalk(int64_t a, int64_t b, int64_t den, int64_t t0) noexcept : den_(den) {
    const int64_t n = a * t0 + b;
    q_ = floor_div(n, den);
    r_ = n - q_ * den;
    step_q_ = floor_div(a, den);
    step_r_ = a - step_q_ * den;
  }
  [[nodiscard]] int64_t value() const noexcept { return q_; }
  void step() noexcept {
    q_ += step_q_;
    r_ += step_r_;
    if (r_ >= den_) {
      r_ -= den_;
      ++q_;
    }
  }

 private:
  int64_t den_ = 1, q_ = 0, r_ = 0, step_q_ = 0, step_r_ = 0;
};

// The turned part's columns (or rows) under the centres of picture columns
// u = first, first + 1, ... of n: floor((2u + 1) * turned / (2n)), flipped
// when asked, each as its term: 2 * turned * u stays below 2^63, since both
// are below 2^31.
class Sampler {
 public:
  Sampler(const Picture& p, bool columns, int64_t first) noexcept
      : walk_(2 * (columns ? p.turned_w : p.turned_h), columns ? p.turned_w : p.turned_h, 2 * (columns ? p.w : p.h),
              first) {
    // Without the swap a column's term is the image column and a row's the
    // image row's offset; with it the other way round: term = origin + k *
    // step for the turned part's column (or row) k, flipped or not.
    const bool offsets = columns == p.swap;
    const int64_t base = offsets ? p.top * static_cast<int64_t>(p.stride) : p.left;
    const int64_t scale = offsets ? static_cast<int64_t>(p.stride) : 1;
    const int64_t turned = columns ? p.turned_w : p.turned_h;
    const bool flip = columns ? p.flip_x : p.flip_y;
    origin_ = flip ? base + scale * (turned - 1) : base;
    step_ = flip ? -scale : scale;
  }
  // The term of the next column (or row).
  [[nodiscard]] size_t next() noexcept {
    const int64_t k = walk_.value();
    walk_.step();
    return static_cast<size_t>(origin_ + k * step_);
  }

 private:
  FloorWalk walk_;
  int64_t origin_, step_;
};

// A row gathered from the image: its pixels and, for an image with Alpha,
// their Alpha values.
struct Row {
  std::array<tColor, kScreenWidth> pixels;
  std::array<uint8_t, kScreenWidth> alpha;
};

// The parts of a call that its rows share.
struct Put {
  const tImage& image;
  const tSprite& sprite;
  uint32_t c;
  [[nodiscard]] bool copies() const noexcept {
    return sprite.Mode == tPutMode::kCopy && c == 255 && image.Alpha.empty();
  }
  void row(tColor* d, const Row& row, size_t n) const noexcept {
    detail::PutBlock({d, row.pixels.data(), image.Alpha.empty() ? nullptr : row.alpha.data(), n, 1, 0}, sprite.Mode,
                     image.Transparent, c);
  }
};

// The rows of a picture whose rows are runs of image rows (unturned, at the
// part's width), flipped top to bottom and scaled in height as it says.
void put_runs(const Picture& p, const Put& put, const Rect& r, int64_t x, int64_t y) noexcept {
  const auto n = static_cast<size_t>(r.right - r.left + 1);
  const size_t column = static_cast<size_t>(p.left + (r.left - x));
  const tColor* pixels = put.image.Pixels.data();
  const uint8_t* alpha = put.image.Alpha.empty() ? nullptr : put.image.Alpha.data();
  Sampler rows(p, false, r.top - y);
  if (p.h == p.turned_h) {
    const size_t first = rows.next() + column;
    const auto stride = static_cast<ptrdiff_t>(p.stride);
#if defined(__wasm_simd128__)
    // Copied or put transparent with no mixing, in the browser build's own
    // SIMD rows.
    const tPutMode mode = put.sprite.Mode;
    if ((mode == tPutMode::kCopy || mode == tPutMode::kTransparent) && alpha == nullptr && put.c == 255) {
      detail::BlockRowsSimd128(detail::PixelAt(r.left, r.top), pixels + first, n,
                               static_cast<size_t>(r.bottom - r.top + 1), p.flip_y ? -stride : stride,
                               mode == tPutMode::kTransparent, put.image.Transparent);
      return;
    }
#endif
    detail::PutBlock({detail::PixelAt(r.left, r.top), pixels + first, alpha == nullptr ? nullptr : alpha + first, n,
                      static_cast<size_t>(r.bottom - r.top + 1), p.flip_y ? -stride : stride},
                     put.sprite.Mode, put.image.Transparent, put.c);
    return;
  }
  for (int64_t py = r.top; py <= r.bottom; ++py) {
    const size_t first = rows.next() + column;
    detail::PutBlock({detail::PixelAt(r.left, py), pixels + first, alpha == nullptr ? nullptr : alpha + first, n, 1, 0},
                     put.sprite.Mode, put.image.Transparent, put.c);
  }
}

// n pixels of from, read backwards from from[0], into out: eight at a time,
// as four pairs whose order is turned round and then each pair's two (one
// shuffle and two shifts in SSE2, where turning eight 16-bit lanes at once
// is compiled lane by lane).
using Eight = uint16_t __attribute__((vector_size(16)));
Eight reversed_eight(const tColor* last) noexcept {
  using Pairs = uint32_t __attribute__((vector_size(16)));
  Pairs v;
  std::memcpy(&v, last - 7, sizeof v);
  v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
  return reinterpret_cast<Eight>((v << 16) | (v >> 16));
}
void copy_reversed(tColor* __restrict out, const tColor* __restrict from, size_t n) noexcept {
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const Eight v = reversed_eight(from - k);
    std::memcpy(out + k, &v, sizeof v);
  }
  for (; k < n; ++k) out[k] = *(from - k);
}
// The same onto the screen row d, keeping d's pixel wherever from's is the
// transparent colour: one pass, with no row gathered first.
void put_reversed_skipping(tColor* __restrict d, const tColor* __restrict from, size_t n, tColor transparent) noexcept {
  const Eight skipped = Eight{} + transparent;
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const Eight v = reversed_eight(from - k);
    Eight under;
    std::memcpy(&under, d + k, sizeof under);
    const auto keep = reinterpret_cast<Eight>(v == skipped);
    const Eight out = (under & keep) | (v & ~keep);
    std::memcpy(d + k, &out, sizeof out);
  }
  for (; k < n; ++k)
    if (*(from - k) != transparent) d[k] = *(from - k);
}

// The rows a gathering call collects before it puts them, in one block: the
// unit's own storage, as Buf is (the unit runs on one thread).
constexpr size_t kGathered = 16384;
alignas(64) std::array<tColor, kGathered> gathered;
alignas(64) std::array<uint8_t, kGathered> gathered_alpha;

void put_sprite(int64_t x, int64_t y, const tImage& image, const tSprite& sprite, const Rect& clip) noexcept {
  Picture p;
  const Put put{image, sprite, static_cast<uint32_t>(std::clamp<int32_t>(sprite.Alpha, 0, 255))};
  if (put.c == 0 || !picture_of(image, sprite, p)) return;
  const Rect r = detail::CutRect(x, y, x + p.w - 1, y + p.h - 1, clip);
  if (r.Empty()) return;
  if (!p.swap && !p.flip_x && p.w == p.turned_w) {
    put_runs(p, put, r, x, y);
    return;
  }
  const auto n = static_cast<size_t>(r.right - r.left + 1);
  // Mirrored at its own width, a row is an image row's run read backwards,
  // from the first column's term on; otherwise each column has its own.
  const bool reversed = !p.swap && p.w == p.turned_w;
  std::array<size_t, kScreenWidth> columns;
  Sampler across(p, true, r.left - x);
  for (size_t k = 0; k < (reversed ? 1 : n); ++k) columns[k] = across.next();
  const tColor* pixels = image.Pixels.data();
  const uint8_t* alpha = image.Alpha.empty() ? nullptr : image.Alpha.data();
  if (reversed && alpha == nullptr && put.c == 255 && sprite.Mode == tPutMode::kTransparent) {
    Sampler down(p, false, r.top - y);
    for (int64_t py = r.top; py <= r.bottom; ++py)
      put_reversed_skipping(detail::PixelAt(r.left, py), pixels + down.next() + columns[0], n, image.Transparent);
    return;
  }
  const bool copies = put.copies();
  // Rows gathered straight onto the screen when they are copied, otherwise
  // into the block, which is put when full and at the end.
  const size_t block_rows = copies ? 1 : kGathered / n;
  Sampler down(p, false, r.top - y);
  size_t last_term = SIZE_MAX;
  for (int64_t top = r.top; top <= r.bottom; top += static_cast<int64_t>(block_rows)) {
    const auto rows = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block_rows), r.bottom - top + 1));
    for (size_t j = 0; j < rows; ++j) {
      tColor* into = copies ? detail::PixelAt(r.left, top) : gathered.data() + j * n;
      uint8_t* into_alpha = gathered_alpha.data() + j * n;
      const size_t term = down.next();
      // A row of the same image pixels as the last (scaled up in height):
      // the row above on the screen, or the block's last row, which the
      // first row of a block follows (the blocks before the last are full).
      if (term == last_term) {
        const size_t back = copies ? 0 : j > 0 ? j - 1 : block_rows - 1;
        detail::copy_row(into, copies ? into - kScreenWidth : gathered.data() + back * n, n);
        if (alpha != nullptr) std::memcpy(into_alpha, gathered_alpha.data() + back * n, n);
        continue;
      }
      last_term = term;
      if (reversed) {
        copy_reversed(into, pixels + term + columns[0], n);
      } else {
        const tColor* from = pixels + term;
#pragma GCC unroll 4
        for (size_t k = 0; k < n; ++k) into[k] = from[columns[k]];
      }
      if (alpha != nullptr && reversed) {
        const uint8_t* from = alpha + term + columns[0];
        for (size_t k = 0; k < n; ++k) into_alpha[k] = *(from - k);
      } else if (alpha != nullptr) {
        const uint8_t* from = alpha + term;
        for (size_t k = 0; k < n; ++k) into_alpha[k] = from[columns[k]];
      }
    }
    if (!copies)
      detail::PutBlock({detail::PixelAt(r.left, top), gathered.data(), alpha == nullptr ? nullptr : gathered_alpha.data(),
                        n, rows, static_cast<ptrdiff_t>(n)},
                       sprite.Mode, image.Transparent, put.c);
  }
}

// --- Rotation ---

// The columns px where k * px + (slope * py + f) lies in 0 .. m - 1, for one
// row py after another from py0, each bound walked as a FloorWalk.
class Span {
 public:
  Span(int64_t k, int64_t slope, int64_t f, int64_t m, int64_t py0) noexcept
      : k_(k), slope_(slope), f_row_(slope * py0 + f), m_(m) {
    if (k > 0) {
      first_ = FloorWalk(-slope, -f + k - 1, k, py0);  // ceil(-f_row / k)
      last_ = FloorWalk(-slope, m - 1 - f, k, py0);    // floor((m - 1 - f_row) / k)
    } else if (k < 0) {
      first_ = FloorWalk(slope, f - m - k, -k, py0);  // ceil((f_row - m + 1) / -k)
      last_ = FloorWalk(slope, f, -k, py0);           // floor(f_row / -k)
    }
  }
  void narrow(int64_t& first, int64_t& last) const noexcept {
    if (k_ == 0) {
      if (f_row_ < 0 || f_row_ >= m_) last = first - 1;
      return;
    }
    first = std::max(first, first_.value());
    last = std::min(last, last_.value());
  }
  void step() noexcept {
    f_row_ += slope_;
    first_.step();
    last_.step();
  }

 private:
  int64_t k_, slope_, f_row_, m_;
  FloorWalk first_, last_;
};

// c and s, 65536 times the cosine and sine of angle degrees; false for an
// angle that is not finite.
bool turn_of(double angle, int64_t& c, int64_t& s) noexcept {
  if (!std::isfinite(angle)) return false;
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  constexpr int64_t kOne = 65536;
  if (a == 0.0 || a == 90.0 || a == 180.0 || a == 270.0) {
    const int quarter = static_cast<int>(a / 90.0);
    constexpr int64_t kCos[] = {kOne, 0, -kOne, 0}, kSin[] = {0, kOne, 0, -kOne};
    c = kCos[quarter];
    s = kSin[quarter];
    return true;
  }
  // A game turns a sprite by the same angle frame after frame, or several
  // by one angle: the last angle's terms are kept, which saves the cosine
  // and sine, most of a small sprite's cost.
  struct Turn {
    double a = 0.0;
    int64_t c = 65536, s = 0;
  };
  static Turn last;
  if (a != last.a) {
    const double radians = a * std::numbers::pi / 180.0;
    last = {a, std::llround(65536.0 * std::cos(radians)), std::llround(65536.0 * std::sin(radians))};
  }
  c = last.c;
  s = last.s;
  return true;
}

// The least and the most of k1 * a + k2 * b + f0 over the rectangle: at its
// corners, each term at its least and most.
void bounds(int64_t k1, int64_t k2, int64_t f0, const Rect& r, int64_t& least, int64_t& most) noexcept {
  const int64_t a0 = k1 * r.left, a1 = k1 * r.right, b0 = k2 * r.top, b1 = k2 * r.bottom;
  least = f0 + std::min(a0, a1) + std::min(b0, b1);
  most = f0 + std::max(a0, a1) + std::max(b0, b1);
}

// The rotated picture's bounding box, a pixel wider all round than its
// corners reach: (centre2 - reach) / 2 .. (centre2 + reach) / 2 in pixels,
// with centre2 the centre in half-pixels and reach the half-extent.
[[nodiscard]] Rect reach_of(int64_t left, int64_t top, const Picture& p, int64_t c, int64_t s) noexcept {
  const int64_t across = (std::abs(c) * p.w + std::abs(s) * p.h) / 65536 + 2;
  const int64_t down = (std::abs(s) * p.w + std::abs(c) * p.h) / 65536 + 2;
  const int64_t x2 = 2 * left + p.w, y2 = 2 * top + p.h;
  return {floor_div(x2 - across, 2) - 1, floor_div(y2 - down, 2) - 1, floor_div(x2 + across, 2) + 1,
          floor_div(y2 + down, 2) + 1};
}

// One row's walk through the rotated picture: U and V at its first pixel and
// their steps, and the terms of the picture's columns and rows, indexed by
// the picture column and row.
struct Walk {
  int64_t u, v, du, dv;
  const size_t* columns;
  const size_t* rows;

  // out[k] := from[the image pixel under the row's pixel k], k < n. U and V
  // lie in 0 .. 131072 * W - 1 and 0 .. 131072 * H - 1 along the row.
  template <typename T>
  void gather(T* __restrict out, const T* __restrict from, size_t n) const noexcept {
    const size_t* __restrict across = columns;
    const size_t* __restrict down = rows;
    uint64_t at_u = static_cast<uint64_t>(u), at_v = static_cast<uint64_t>(v);
    const auto step_u = static_cast<uint64_t>(du), step_v = static_cast<uint64_t>(dv);
    for (size_t k = 0; k < n; ++k, at_u += step_u, at_v += step_v) out[k] = from[across[at_u >> 17] + down[at_v >> 17]];
  }
  // The same straight onto the screen row d, skipping the transparent
  // colour when Skips: the opaque copy and transparent modes need no row.
  // When Packed, U and V are below 2^32 (a picture under 2^15 pixels wide
  // and high).
  template <bool Skips, bool Packed>
  void put(tColor* __restrict d, const tColor* __restrict from, size_t n, tColor transparent) const noexcept {
    const size_t* __restrict across = columns;
    const size_t* __restrict down = rows;
    if (!Packed) {
      uint64_t at_u = static_cast<uint64_t>(u), at_v = static_cast<uint64_t>(v);
      const auto step_u = static_cast<uint64_t>(du), step_v = static_cast<uint64_t>(dv);
      for (size_t k = 0; k < n; ++k, at_u += step_u, at_v += step_v) {
        const tColor p = from[across[at_u >> 17] + down[at_v >> 17]];
        if (!Skips || p != transparent) d[k] = p;
      }
      return;
    }
    // U and V both in one word, U in the high half: one addition steps
    // both, exactly, since V + dV stays within 0 .. 2^32 - 1 along the row
    // and so never carries into U or borrows from it.
    uint64_t at = static_cast<uint64_t>(u) << 32 | static_cast<uint64_t>(v);
    const uint64_t step = static_cast<uint64_t>(du) * (uint64_t{1} << 32) + static_cast<uint64_t>(dv);
#pragma GCC unroll 4
    for (size_t k = 0; k < n; ++k, at += step) {
      const tColor p = from[across[at >> 49] + down[static_cast<uint32_t>(at) >> 17]];
      if (!Skips || p != transparent) d[k] = p;
    }
  }
};

// At most this many picture columns (or rows) meet the screen at any angle:
// a quarter turn of the screen's 640 + 480 pixels, with room to spare.
constexpr int64_t kMostReached = 1280;

// The picture columns u_low .. u_high and rows v_low .. v_high that a call
// reaches, each fewer than kMostReached.
struct Reached {
  int64_t u_low, u_high, v_low, v_high;
};

// A picture drawn at its part's own size, copied or put transparent, with U
// and V below 2^32: there picture pixel (u, v) is the image pixel (x, y)
// with x and y u, v, W - 1 - u or H - 1 - v as the turn says, so only the
// image rows' offsets are looked up. X and Y are U and V, or U' = 131072 * W
// - 1 - U (whose floor / 131072 is W - 1 - u, exactly), as the turn takes
// them, stepped as one word, Y in the high half and X in the low: the word
// Y * 2^32 + X is a linear function of the screen pixel (px, py) modulo
// 2^64, exact wherever U and V lie in the picture, as X and Y then lie in
// 0 .. 2^32 - 1.
class Unscaled {
 public:
  // U = 2c * px + 2s * py + u0 and V = 2c * py - 2s * px + v0.
  Unscaled(const Picture& p, const tColor* pixels, int64_t c, int64_t s, int64_t u0, int64_t v0,
           const Reached& reached) noexcept {
    constexpr int64_t kUnit = 131072;
    // Unswapped, the image column is u (or W - 1 - u when mirrored across)
    // and the image row v (or H - 1 - v); swapped, the image row is u and
    // the column v.
    const bool flip_y = p.swap ? p.flip_x : p.flip_y, flip_x = p.swap ? p.flip_y : p.flip_x;
    const int64_t y_size = p.swap ? p.w : p.h, x_size = p.swap ? p.h : p.w;
    // Y = y0 + y_sign * (V, or U when swapped), X likewise from the other.
    const int64_t y0 = flip_y ? kUnit * y_size - 1 : 0, y_sign = flip_y ? -1 : 1;
    const int64_t x0 = flip_x ? kUnit * x_size - 1 : 0, x_sign = flip_x ? -1 : 1;
    const auto word = [](int64_t y, int64_t x) {
      return static_cast<uint64_t>(y) * (uint64_t{1} << 32) + static_cast<uint64_t>(x);
    };
    const auto y_of = [&](int64_t of_u, int64_t of_v) { return y_sign * (p.swap ? of_u : of_v); };
    const auto x_of = [&](int64_t of_u, int64_t of_v) { return x_sign * (p.swap ? of_v : of_u); };
    along_ = word(y_of(2 * c, -2 * s), x_of(2 * c, -2 * s));
    down_ = word(y_of(2 * s, 2 * c), x_of(2 * s, 2 * c));
    at0_ = word(y0 + y_of(u0, v0), x0 + x_of(u0, v0));
    // The offsets of the image rows that the reached columns or rows show.
    int64_t low = p.swap ? reached.u_low : reached.v_low, high = p.swap ? reached.u_high : reached.v_high;
    if (flip_y) std::tie(low, high) = std::pair{y_size - 1 - high, y_size - 1 - low};
    const auto stride = static_cast<int64_t>(p.stride);
    for (int64_t y = low; y <= high; ++y) offsets_[static_cast<size_t>(y - low)] = static_cast<size_t>(y * stride);
    rows_ = offsets_.data() - low;
    origin_ = pixels + p.top * stride + p.left;
  }

  // The rows of r, each narrowed to the pixels in the picture, skipping the
  // transparent colour when Skips. Out of line and on a 64-byte line, so that
  // its loops keep their place in the instruction fetch whatever code comes
  // before: moved by a change elsewhere, a screen-sized picture took 8 %
  // longer.
  template <bool Skips>
  [[gnu::noinline, gnu::aligned(64)]] void put_rows(const Rect& r, Span along_u, Span along_v, tColor transparent) const noexcept {
    uint64_t at_row = at0_ + static_cast<uint64_t>(r.top) * down_;
    for (int64_t py = r.top; py <= r.bottom; ++py, along_u.step(), along_v.step(), at_row += down_) {
      int64_t first = r.left, last = r.right;
      along_u.narrow(first, last);
      along_v.narrow(first, last);
      if (first <= last)
        put<Skips>(detail::PixelAt(first, py), at_row + static_cast<uint64_t>(first) * along_,
                   static_cast<size_t>(last - first + 1), transparent);
    }
  }

 private:
  // The row of n pixels onto d whose first pixel has the word at.
  template <bool Skips>
  void put(tColor* __restrict d, uint64_t at, size_t n, tColor transparent) const noexcept {
    const tColor* __restrict from = origin_;
    const size_t* __restrict offsets = rows_;
    const uint64_t step = along_;
#pragma GCC unroll 4
    for (size_t k = 0; k < n; ++k, at += step) {
      const tColor p = from[offsets[at >> 49] + (static_cast<uint32_t>(at) >> 17)];
      if (!Skips || p != transparent) d[k] = p;
    }
  }

  uint64_t along_, down_, at0_;  // the word's steps in px and py, and its value at (0, 0)
  const tColor* origin_;         // the part's top-left pixel
  const size_t* rows_;           // y * the image's width, indexed by the image row y
  std::array<size_t, kMostReached> offsets_;
};

void rotate_sprite(int64_t cx, int64_t cy, const tImage& image, const tSprite& sprite, double angle,
                   const Rect& clip) noexcept {
  Picture p;
  int64_t c = 0, s = 0;
  const Put put{image, sprite, static_cast<uint32_t>(std::clamp<int32_t>(sprite.Alpha, 0, 255))};
  if (put.c == 0 || !picture_of(image, sprite, p) || !turn_of(angle, c, s)) return;
  constexpr int64_t kUnit = 131072;  // one picture pixel in U and V
  const int64_t left = cx - p.w / 2, top = cy - p.h / 2;
  const Rect reach = reach_of(left, top, p, c, s);
  const Rect r = detail::CutRect(reach.left, reach.top, reach.right, reach.bottom, clip);
  if (r.Empty()) return;
  // U = c * ex + s * ey + 65536 * W with ex = 2 * px + ex0, ey = 2 * py + ey0;
  // V = c * ey - s * ex + 65536 * H.
  const int64_t ex0 = 1 - p.w - 2 * left, ey0 = 1 - p.h - 2 * top;
  const int64_t u0 = c * ex0 + s * ey0 + 65536 * p.w, v0 = c * ey0 - s * ex0 + 65536 * p.h;
  // The picture columns and rows that the rectangle reaches, and their terms.
  int64_t u_low, u_high, v_low, v_high;
  bounds(2 * c, 2 * s, u0, r, u_low, u_high);
  bounds(-2 * s, 2 * c, v0, r, v_low, v_high);
  u_low = std::max<int64_t>(floor_div(u_low, kUnit), 0);
  u_high = std::min<int64_t>(floor_div(u_high, kUnit), p.w - 1);
  v_low = std::max<int64_t>(floor_div(v_low, kUnit), 0);
  v_high = std::min<int64_t>(floor_div(v_high, kUnit), p.h - 1);
  if (u_low > u_high || v_low > v_high || u_high - u_low >= kMostReached || v_high - v_low >= kMostReached) return;
  const tColor* pixels = image.Pixels.data();
  const uint8_t* alpha = image.Alpha.empty() ? nullptr : image.Alpha.data();
  Span along_u(2 * c, 2 * s, u0, kUnit * p.w, r.top), along_v(-2 * s, 2 * c, v0, kUnit * p.h, r.top);
  const bool direct = alpha == nullptr && put.c == 255 &&
                      (sprite.Mode == tPutMode::kCopy || sprite.Mode == tPutMode::kTransparent);
  const bool packed = std::max(p.w, p.h) <= (int64_t{1} << 32) / kUnit;  // U and V below 2^32
  if (direct && packed && p.w == p.turned_w && p.h == p.turned_h) {
    const Unscaled unscaled(p, pixels, c, s, u0, v0, {u_low, u_high, v_low, v_high});
    sprite.Mode == tPutMode::kCopy ? unscaled.put_rows<false>(r, along_u, along_v, image.Transparent)
                                   : unscaled.put_rows<true>(r, along_u, along_v, image.Transparent);
    return;
  }
  std::array<size_t, kMostReached> columns, rows;
  Sampler across(p, true, u_low), down(p, false, v_low);
  for (int64_t u = u_low; u <= u_high; ++u) columns[static_cast<size_t>(u - u_low)] = across.next();
  for (int64_t v = v_low; v <= v_high; ++v) rows[static_cast<size_t>(v - v_low)] = down.next();
  Row row;
  for (int64_t py = r.top; py <= r.bottom; ++py, along_u.step(), along_v.step()) {
    int64_t first = r.left, last = r.right;
    along_u.narrow(first, last);
    along_v.narrow(first, last);
    if (first > last) continue;
    const Walk walk{2 * c * first + 2 * s * py + u0, -2 * s * first + 2 * c * py + v0, 2 * c, -2 * s,
                    columns.data() - u_low, rows.data() - v_low};
    const auto n = static_cast<size_t>(last - first + 1);
    tColor* d = detail::PixelAt(first, py);
    if (direct) {
      const bool copy = sprite.Mode == tPutMode::kCopy;
      if (packed) {
        copy ? walk.put<false, true>(d, pixels, n, image.Transparent)
             : walk.put<true, true>(d, pixels, n, image.Transparent);
      } else {
        copy ? walk.put<false, false>(d, pixels, n, image.Transparent)
             : walk.put<true, false>(d, pixels, n, image.Transparent);
      }
      continue;
    }
    walk.gather(row.pixels.data(), pixels, n);
    if (alpha != nullptr) walk.gather(row.alpha.data(), alpha, n);
    put.row(d, row, n);
  }
}

}  // namespace

void PutSprite(int32_t x, int32_t y, const tImage& image, const tSprite& sprite) noexcept {
  put_sprite(int64_t{x} + XLeft, int64_t{y} + YTop, image, sprite, detail::ViewportOnScreen());
}

void DrawPutSprite(int32_t x, int32_t y, const tImage& image, const tSprite& sprite) noexcept {
  put_sprite(x, y, image, sprite, detail::kScreenRect);
}

void RotateSprite(int32_t cx, int32_t cy, const tImage& image, const tSprite& sprite, double angle) noexcept {
  rotate_sprite(int64_t{cx} + XLeft, int64_t{cy} + YTop, image, sprite, angle, detail::ViewportOnScreen());
}

void DrawRotateSprite(int32_t cx, int32_t cy, const tImage& image, const tSprite& sprite, double angle) noexcept {
  rotate_sprite(cx, cy, image, sprite, angle, detail::kScreenRect);
}

}  // namespace graphics
