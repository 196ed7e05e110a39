// Shared by the line tests: a patterned frame buffer that shows every pixel a
// call changes, plain references for the line walk and the line clipper, and
// a check that a call set exactly the expected pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz/reference_line.h"
#include "graphics/graphics.h"

namespace lines_test {

using graphics::Buf;
using graphics::tColor;

struct Pixel {
  int64_t x;
  int64_t y;
  friend auto operator<=>(const Pixel&, const Pixel&) = default;
};
using PixelSet = std::set<Pixel>;

// A line's end points and the pixels it must set.
struct LineCase {
  int32_t x1, y1, x2, y2;
  PixelSet expected;
};

inline std::string Show(const PixelSet& pixels) {
  std::ostringstream out;
  for (const Pixel& p : pixels) out << "{" << p.x << ", " << p.y << "}, ";
  return out.str();
}

// Row y from column `from` to column `to`, and the like for a column and a union.
inline PixelSet Row(int64_t y, int64_t from, int64_t to) {
  PixelSet pixels;
  for (int64_t x = from; x <= to; ++x) pixels.insert({x, y});
  return pixels;
}

inline PixelSet Column(int64_t x, int64_t from, int64_t to) {
  PixelSet pixels;
  for (int64_t y = from; y <= to; ++y) pixels.insert({x, y});
  return pixels;
}

inline PixelSet Union(std::initializer_list<PixelSet> parts) {
  PixelSet all;
  for (const PixelSet& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// The background of every test: no two neighbours alike, and bit 5 always
// set, so that no background pixel equals a drawing colour with bit 5 clear.
[[nodiscard]] inline tColor Background(int64_t x, int64_t y) {
  return static_cast<tColor>(0x0020u | ((static_cast<uint64_t>(x) * 2654435761u + static_cast<uint64_t>(y) * 40503u) &
                                        0xFFDFu));
}
inline constexpr tColor kInk = 0xF81F;  // magenta; bit 5 clear

inline graphics::tBuf& BackgroundBuffer() {
  static graphics::tBuf background = [] {
    graphics::tBuf b{};
    for (int64_t y = 0; y < graphics::kScreenHeight; ++y) {
      for (int64_t x = 0; x < graphics::kScreenWidth; ++x) {
        b[static_cast<size_t>(y)][static_cast<size_t>(x)] = Background(x, y);
      }
    }
    return b;
  }();
  return background;
}

// The pixels the last calls set: every pixel that left the background. Puts
// the background back.
inline PixelSet Drawn() {
  PixelSet drawn;
  const graphics::tBuf& background = BackgroundBuffer();
  for (size_t y = 0; y < Buf.size(); ++y) {
    if (Buf[y] == background[y]) continue;
    for (size_t x = 0; x < Buf[y].size(); ++x) {
      if (Buf[y][x] != background[y][x]) drawn.insert({static_cast<int64_t>(x), static_cast<int64_t>(y)});
    }
    Buf[y] = background[y];
  }
  return drawn;
}

// Whether exactly `expected` (cut to the screen) holds `color` and every
// other pixel kept its background. Puts the background back either way.
inline ::testing::AssertionResult DrewExactly(const PixelSet& expected, tColor color = kInk) {
  std::ostringstream problems;
  int reported = 0;
  for (const Pixel& p : expected) {
    if (p.x < 0 || p.x >= graphics::kScreenWidth || p.y < 0 || p.y >= graphics::kScreenHeight) continue;
    tColor& pixel = Buf[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)];
    if (pixel != color && reported++ < 8) problems << "(" << p.x << ", " << p.y << ") not drawn; ";
    pixel = Background(p.x, p.y);
  }
  for (const Pixel& p : Drawn()) {
    if (reported++ < 8) problems << "(" << p.x << ", " << p.y << ") drawn but not expected; ";
  }
  if (reported == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << reported << " wrong pixels: " << problems.str();
}

// Default state, the patterned background and CC = kInk before every case.
class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics::ResetDefaults();
    Buf = BackgroundBuffer();
    graphics::CC = kInk;
  }
};

// The pixels of the reference walk that lie on the screen.
inline PixelSet ReferenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  PixelSet pixels;
  fuzz::WalkLine(x1, y1, x2, y2, [&pixels](int64_t x, int64_t y) {
    if (x >= 0 && x < graphics::kScreenWidth && y >= 0 && y < graphics::kScreenHeight) pixels.insert({x, y});
  });
  return pixels;
}

inline std::string Call(const char* name, int64_t a, int64_t b, int64_t c, int64_t d) {
  std::ostringstream out;
  out << name << "(" << a << ", " << b << ", " << c << ", " << d << ")";
  return out.str();
}

#if defined(__SIZEOF_INT128__)
#define LINES_TEST_HAVE_INT128 1
__extension__ typedef __int128 Int128;

// floor(a / b) for b > 0.
inline Int128 FloorDiv(Int128 a, Int128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The pixels on the screen of the line the walk sets, by the rounding rule
// alone. Any 32-bit endpoints; the cost is one screen width.
inline PixelSet RoundingRuleLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  PixelSet pixels;
  fuzz::RoundLine(x1, y1, x2, y2, graphics::kScreenWidth, graphics::kScreenHeight, [&pixels](int64_t x, int64_t y) {
    if (x >= 0 && x < graphics::kScreenWidth && y >= 0 && y < graphics::kScreenHeight) pixels.insert({x, y});
  });
  return pixels;
}

// The line clipper with exact rational offsets: each move adds the exact
// num * dist / den rounded to the nearest integer, halves to even. It differs
// from the clipper's 64-bit roundings only where an offset lies within a
// hair of a half; such a clip is reported as a near tie.
struct ReferenceClipResult {
  bool accepted;
  bool near_tie;
  int64_t x1, y1, x2, y2;  // screen coordinates
};

inline int64_t ExactOffset(int64_t num, int64_t den, int64_t dist, bool& near_tie) {
  Int128 p = static_cast<Int128>(num) * dist;
  Int128 d = den;
  if (d < 0) {
    d = -d;
    p = -p;
  }
  const Int128 k = FloorDiv(p, d);
  const Int128 twice_rest = 2 * (p - k * d);  // 0 <= twice_rest < 2d
  const Int128 from_half = twice_rest > d ? twice_rest - d : d - twice_rest;
  const Int128 size = (p < 0 ? -p : p) + d;
  if (from_half * (Int128{1} << 59) <= size) near_tie = true;
  const bool up = twice_rest > d || (twice_rest == d && (k & 1) != 0);
  return static_cast<int64_t>(k + (up ? 1 : 0));
}

inline ReferenceClipResult ReferenceClip(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t left, int64_t top,
                                         int64_t right, int64_t bottom) {
  ReferenceClipResult r{false, false, 0, 0, 0, 0};
  const fuzz::ClipOutcome clip =
      fuzz::ClipToBounds(x1, y1, x2, y2, left, top, right, bottom, [&r](int64_t num, int64_t den, int64_t dist) {
        return ExactOffset(num, den, dist, r.near_tie);
      });
  if (clip == fuzz::ClipOutcome::kUnended) ADD_FAILURE() << "reference clip did not end";
  r.accepted = clip == fuzz::ClipOutcome::kAccepted;
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
  return r;
}
#endif

}  // namespace lines_test
