// DrawLine: the worked cases pixel by pixel, symmetry, agreement with a plain
// coordinate walk on and off the screen, and endpoints far off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <raster/core.h>
#include "lines_test_support.h"
#include "uniform_int.h"

namespace {

using graphics::DrawLine;
using graphics::tColor;
using namespace lines_test;

using DrawLineTest = LinesTest;

TEST_F(DrawLineTest, WorkedCases) {
  const std::vector<LineCase> cases = {
      // Column 1 lies at exact row 0.5 and stays on row 0; column 3 (1.5) on row 1.
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      // Walked from the left endpoint, climbing.
      {3, 0, 0, 1, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
      // The exact half at column 3 stays on row 0, the row of the start.
      {0, 0, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}}},
      {6, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {10, 7, 2, 7, Row(7, 2, 10)},
      {4, 9, 4, 1, Column(4, 1, 9)},
      {0, 479, 639, 479, Row(479, 0, 639)},
      {639, 0, 639, 479, Column(639, 0, 479)},
  };
  for (const LineCase& c : cases) {
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(DrewExactly(c.expected)) << Call("DrawLine", c.x1, c.y1, c.x2, c.y2);
  }
}

TEST_F(DrawLineTest, ScreenDiagonalHasOnePixelPerColumn) {
  DrawLine(0, 0, 639, 479);
  const PixelSet drawn = Drawn();
  ASSERT_EQ(drawn.size(), 640u);
  std::vector<int> per_column(640);
  for (const Pixel& p : drawn) ++per_column[static_cast<size_t>(p.x)];
  for (int count : per_column) EXPECT_EQ(count, 1);
  EXPECT_TRUE(drawn.contains({0, 0}));
  EXPECT_TRUE(drawn.contains({639, 479}));
}

TEST_F(DrawLineTest, UsesTheColourAtTheCall) {
  for (const tColor colour : {tColor{0x0000}, tColor{0xFFDF}, tColor{0x07C0}}) {
    graphics::CC = colour;
    DrawLine(1, 2, 30, 17);
    EXPECT_TRUE(DrewExactly(ReferenceLine(1, 2, 30, 17), colour));
  }
}

// The fast walk over buffer offsets against the plain coordinate walk.
TEST_F(DrawLineTest, OnScreenLinesMatchTheReferenceWalk) {
  std::mt19937 random(11);
  raster_test::UniformInt<int32_t> x(0, 639), y(0, 479), near(-12, 12);
  for (int i = 0; i < 400; ++i) {
    const int32_t x1 = x(random), y1 = y(random);
    // Long lines, and short ones whose every slope class shows.
    const bool short_line = i % 2 == 0;
    const int32_t x2 = short_line ? std::clamp(x1 + near(random), 0, 639) : x(random);
    const int32_t y2 = short_line ? std::clamp(y1 + near(random), 0, 479) : y(random);
    DrawLine(x1, y1, x2, y2);
    ASSERT_TRUE(DrewExactly(ReferenceLine(x1, y1, x2, y2))) << Call("DrawLine", x1, y1, x2, y2);
  }
}

TEST_F(DrawLineTest, SwappingTheEndpointsSetsTheSamePixels) {
  std::mt19937 random(12);
  raster_test::UniformInt<int32_t> x(-700, 1340), y(-500, 980);
  for (int i = 0; i < 400; ++i) {
    const int32_t x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
    DrawLine(x1, y1, x2, y2);
    const PixelSet forward = Drawn();
    DrawLine(x2, y2, x1, y1);
    ASSERT_EQ(Drawn(), forward) << Call("DrawLine", x1, y1, x2, y2);
  }
}

// A line partly or wholly off the screen sets the pixels that the reference
// walk sets on the screen when it draws the whole line on a larger plane.
TEST_F(DrawLineTest, OffScreenLinesMatchTheReferenceWalk) {
  std::mt19937 random(13);
  raster_test::UniformInt<int32_t> x(-3000, 3640), y(-3000, 3480), edge(-3, 3);
  for (int i = 0; i < 3000; ++i) {
    int32_t x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
    if (i % 3 == 0) {
      // An endpoint just beyond an edge of the screen, where an off-by-one shows.
      x1 = (i % 2 == 0 ? 0 : 639) + edge(random);
      y1 = raster_test::UniformInt<int32_t>(-3, 482)(random);
    } else if (i % 3 == 1) {
      // A short line across an edge or a corner: its entry often falls on an
      // exact half.
      x1 = (i % 2 == 0 ? 0 : 639) + 2 * edge(random);
      y1 = (i % 4 < 2 ? 0 : 479) + 2 * edge(random);
      x2 = x1 + 4 * edge(random);
      y2 = y1 + 4 * edge(random);
      if (i % 5 == 0) std::swap(x1, y1), std::swap(x2, y2);
    }
    DrawLine(x1, y1, x2, y2);
    ASSERT_TRUE(DrewExactly(ReferenceLine(x1, y1, x2, y2))) << Call("DrawLine", x1, y1, x2, y2);
  }
}

// The walk is drawn run by run, with a store chosen by the run length: runs
// of 1 to 640 pixels, every kind of store, in every octant, starting at every
// alignment within 16 bytes, whole on the screen and entering it across an
// edge part way through a run.
TEST_F(DrawLineTest, EveryRunLengthMatchesTheReferenceWalk) {
  std::mt19937 random(16);
  raster_test::UniformInt<int32_t> shift(0, 7), cut(1, 40);
  for (const int32_t major : {40, 479}) {
    for (int32_t minor = 0; minor <= 40; ++minor) {
      for (int octant = 0; octant < 8; ++octant) {
        const bool x_major = octant % 2 == 0;
        const int32_t sx = octant & 2 ? -1 : 1, sy = octant & 4 ? -1 : 1;
        const int32_t dx = sx * (x_major ? major : minor), dy = sy * (x_major ? minor : major);
        // Start where the whole line fits, moved by up to 7 pixels.
        const int32_t x1 = dx < 0 ? 639 - shift(random) : shift(random);
        const int32_t y1 = dy < 0 ? 479 : 0;
        DrawLine(x1, y1, x1 + dx, y1 + dy);
        ASSERT_TRUE(DrewExactly(ReferenceLine(x1, y1, x1 + dx, y1 + dy))) << Call("DrawLine", x1, y1, x1 + dx, y1 + dy);
        // The same line begun off the screen, before the edge it starts at.
        const int32_t back = cut(random);
        const int32_t ox = x_major ? x1 - sx * back : x1, oy = x_major ? y1 : y1 - sy * back;
        DrawLine(ox, oy, ox + dx, oy + dy);
        ASSERT_TRUE(DrewExactly(ReferenceLine(ox, oy, ox + dx, oy + dy))) << Call("DrawLine", ox, oy, ox + dx, oy + dy);
      }
    }
  }
  for (int32_t dy = 0; dy <= 40; ++dy) {
    DrawLine(0, 0, 639, dy);
    ASSERT_TRUE(DrewExactly(ReferenceLine(0, 0, 639, dy))) << Call("DrawLine", 0, 0, 639, dy);
  }
}

// Short lines on the screen are stored outright (up to three pixels) or walked
// pixel by pixel (up to 64), longer ones run by run: every shape from one
// pixel to 66, in all four directions and from either end.
TEST_F(DrawLineTest, EveryShortLineMatchesTheReferenceWalk) {
  for (int32_t major = 0; major <= 65; ++major) {
    for (int32_t minor = 0; minor <= major; ++minor) {
      for (int direction = 0; direction < 16; ++direction) {
        const bool x_major = (direction & 1) != 0, from_second = (direction & 8) != 0;
        if (x_major && minor == major) continue;  // a diagonal is y-major
        const int32_t sx = direction & 2 ? -1 : 1, sy = direction & 4 ? -1 : 1;
        const int32_t dx = sx * (x_major ? major : minor), dy = sy * (x_major ? minor : major);
        const int32_t x1 = 320 - dx / 2, y1 = 240 - dy / 2, x2 = x1 + dx, y2 = y1 + dy;
        if (from_second) {
          DrawLine(x2, y2, x1, y1);
        } else {
          DrawLine(x1, y1, x2, y2);
        }
        ASSERT_TRUE(DrewExactly(ReferenceLine(x1, y1, x2, y2)))
            << (from_second ? Call("DrawLine", x2, y2, x1, y1) : Call("DrawLine", x1, y1, x2, y2));
      }
    }
  }
}

// Lines whole on the screen take their run ends from fixed-point arithmetic
// that is exact only within the screen's lengths: the longest lines at every
// slope, where it is closest to its limit, and random lengths and slopes in
// every octant.
TEST_F(DrawLineTest, OnScreenLinesOfEverySlopeMatchTheReferenceWalk) {
  struct Shape {
    int32_t major, minor;
    bool x_major;
  };
  std::vector<Shape> shapes;
  for (int32_t minor = 1; minor < 480; ++minor) {
    shapes.push_back({639, minor, true});
    shapes.push_back({479, minor, false});
  }
  std::mt19937 random(31);
  for (int k = 0; k < 2000; ++k) {
    const bool x_major = k % 2 == 0;
    const int32_t major = raster_test::UniformInt<int32_t>(x_major ? 2 : 1, x_major ? 639 : 479)(random);
    const int32_t minor = raster_test::UniformInt<int32_t>(1, std::min(x_major ? major - 1 : major, 479))(random);
    shapes.push_back({major, minor, x_major});
  }
  for (size_t k = 0; k < shapes.size(); ++k) {
    const Shape& shape = shapes[k];
    const int32_t dx = shape.x_major ? shape.major : shape.minor, dy = shape.x_major ? shape.minor : shape.major;
    // Each shape in one of the four directions, from the corner that fits it.
    const bool left = k % 2 == 0, down = k % 4 < 2;
    const int32_t x1 = left ? 0 : 639, y1 = down ? 0 : 479;
    const int32_t x2 = left ? dx : 639 - dx, y2 = down ? dy : 479 - dy;
    DrawLine(x1, y1, x2, y2);
    ASSERT_TRUE(DrewExactly(ReferenceLine(x1, y1, x2, y2))) << Call("DrawLine", x1, y1, x2, y2);
  }
}

// Lines that enter or leave the screen where the exact line lies half way
// between two pixels: the half goes toward the start, as on the screen.
TEST_F(DrawLineTest, EntryAndExitOnExactHalves) {
  const std::vector<LineCase> cases = {
      {-1, 0, 1, 1, {{0, 0}, {1, 1}}},
      {1, 1, -1, 0, {{0, 0}, {1, 1}}},
      {-3, 10, 3, 11, {{0, 10}, {1, 11}, {2, 11}, {3, 11}}},
      {10, -3, 11, 3, {{10, 0}, {11, 1}, {11, 2}, {11, 3}}},
      {636, 5, 642, 6, {{636, 5}, {637, 5}, {638, 5}, {639, 5}}},
      {5, 476, 6, 482, {{5, 476}, {5, 477}, {5, 478}, {5, 479}}},
      // Rows -1, -1, 0, 0, 1: at column 1 the exact row is -0.5 and stays -1.
      {0, -1, 4, 1, {{2, 0}, {3, 0}, {4, 1}}},
      {4, 1, 0, -1, {{2, 0}, {3, 0}, {4, 1}}},
      // Rows 478, 478, 479, 479, 480: cut at the bottom.
      {635, 478, 639, 480, {{635, 478}, {636, 478}, {637, 479}, {638, 479}}},
      // A y-major line walked down from (1, 0) and leftward: columns 1, 1, 0,
      // 0, -1, cut at the left edge.
      {-1, 4, 1, 0, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
  };
  for (const LineCase& c : cases) {
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(DrewExactly(c.expected)) << Call("DrawLine", c.x1, c.y1, c.x2, c.y2);
  }
}

TEST_F(DrawLineTest, LinesThatMissTheScreenDrawNothing) {
  const int32_t cases[][4] = {
      {-10, -10, 700, -1}, {-1, 0, -1, 479}, {640, -5, 700, 600}, {-100, 99, 99, -100}, {700, 0, 1000, 479},
      {-5, -5, -5, -5},    {639, 480, 639, 480},
  };
  for (const auto& c : cases) {
    DrawLine(c[0], c[1], c[2], c[3]);
    EXPECT_TRUE(DrewExactly({})) << Call("DrawLine", c[0], c[1], c[2], c[3]);
  }
}

TEST_F(DrawLineTest, FarOffScreenEndpoints) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Walking these step by step would take billions of steps per call.
  for (int i = 0; i < 1000; ++i) DrawLine(-2000000000, 5, 10, 5);
  EXPECT_TRUE(DrewExactly(Row(5, 0, 10)));
  DrawLine(kMin, 479, kMax, 479);
  EXPECT_TRUE(DrewExactly(Row(479, 0, 639)));
  DrawLine(7, kMax, 7, kMin);
  EXPECT_TRUE(DrewExactly(Column(7, 0, 479)));
  PixelSet diagonal;
  for (int64_t i = 0; i < 480; ++i) diagonal.insert({i, i});
  DrawLine(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_TRUE(DrewExactly(diagonal));
  DrawLine(kMin, kMin, kMax, kMax);
  EXPECT_TRUE(DrewExactly(diagonal));
  // From x = -2^31 to 2^31 - 1, one row down: column 0 is step 2^31 of
  // 2^32 - 1, just past the half, so the whole screen width lies on row 1.
  DrawLine(kMin, 0, kMax, 1);
  EXPECT_TRUE(DrewExactly(Row(1, 0, 639)));
  DrawLine(kMax, 1, kMin, 0);
  EXPECT_TRUE(DrewExactly(Row(1, 0, 639)));
  DrawLine(kMin, 1, kMax, 0);
  EXPECT_TRUE(DrewExactly(Row(0, 0, 639)));
}

// The rounding rule, evaluated column by column, agrees with the reference
// walk where both can be run...
TEST_F(DrawLineTest, RoundingRuleAgreesWithTheWalk) {
  std::mt19937 random(14);
  raster_test::UniformInt<int32_t> x(-2000, 2640), y(-2000, 2480);
  for (int i = 0; i < 2000; ++i) {
    const int32_t x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
    ASSERT_EQ(lines_test::RoundingRuleLine(x1, y1, x2, y2), ReferenceLine(x1, y1, x2, y2))
        << Call("DrawLine", x1, y1, x2, y2);
  }
}

// ... and stands in for it where the endpoints lie anywhere in 32 bits.
TEST_F(DrawLineTest, FarOffScreenLinesFollowTheRoundingRule) {
  std::mt19937 random(15);
  raster_test::UniformInt<int32_t> any(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  raster_test::UniformInt<int32_t> x(-100, 740), y(-100, 580);
  int drawn_somewhere = 0;
  for (int i = 0; i < 3000; ++i) {
    // One endpoint anywhere, the other near the screen, so that most lines cross it.
    const int32_t x1 = any(random), y1 = any(random);
    const int32_t x2 = i % 4 == 0 ? any(random) : x(random), y2 = i % 4 == 0 ? any(random) : y(random);
    const PixelSet expected = lines_test::RoundingRuleLine(x1, y1, x2, y2);
    if (!expected.empty()) ++drawn_somewhere;
    DrawLine(x1, y1, x2, y2);
    ASSERT_TRUE(DrewExactly(expected)) << Call("DrawLine", x1, y1, x2, y2);
  }
  EXPECT_GT(drawn_somewhere, 1000);
}

}  // namespace
