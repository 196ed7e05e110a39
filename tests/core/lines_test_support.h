// Shared by the line tests: a patterned frame buffer that shows every pixel a
// call changes, the references of the line walk and the line clipper
// (reference/line.h) as sets of pixels on the screen, and a check that a call
// set exactly the expected pixels.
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

#include <raster/core.h>
#include "reference/fixture.h"
#include "reference/line.h"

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
class LinesTest : public reference::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Buf = BackgroundBuffer();
    graphics::CC = kInk;
  }
};

// The pixels of the reference walk that lie on the screen.
inline PixelSet ReferenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  PixelSet pixels;
  reference::WalkLine(x1, y1, x2, y2, [&pixels](int64_t x, int64_t y) {
    if (x >= 0 && x < graphics::kScreenWidth && y >= 0 && y < graphics::kScreenHeight) pixels.insert({x, y});
  });
  return pixels;
}

inline std::string Call(const char* name, int64_t a, int64_t b, int64_t c, int64_t d) {
  std::ostringstream out;
  out << name << "(" << a << ", " << b << ", " << c << ", " << d << ")";
  return out.str();
}

// The pixels on the screen of the line the walk sets, by the rounding rule
// alone. Any 32-bit endpoints; the cost is one screen width.
inline PixelSet RoundingRuleLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  PixelSet pixels;
  reference::RoundLine(x1, y1, x2, y2, graphics::kScreenWidth, graphics::kScreenHeight, [&pixels](int64_t x, int64_t y) {
    if (x >= 0 && x < graphics::kScreenWidth && y >= 0 && y < graphics::kScreenHeight) pixels.insert({x, y});
  });
  return pixels;
}

}  // namespace lines_test
