// Line, DrawPoly, DrawDrawPoly and Rectangle: the worked clip cases pixel by
// pixel, agreement with DrawLine inside the viewport and with an exact
// rational clipper outside it, wide coordinates, and viewports that leave the
// screen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include <raster/core.h>
#include "lines_test_support.h"
#include "uniform_int.h"

namespace {

using graphics::DrawDrawPoly;
using graphics::DrawLine;
using graphics::DrawPoly;
using graphics::Line;
using graphics::Rectangle;
using graphics::SetViewport;
using graphics::tPoint;
using namespace lines_test;

using LineClipTest = LinesTest;

void ExpectCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(DrewExactly(c.expected)) << Call("Line", c.x1, c.y1, c.x2, c.y2);
  }
}

TEST_F(LineClipTest, WorkedCases) {
  ExpectCases(
      {
          {-10, 5, 700, 5, Row(5, 0, 639)},
          {-10, -10, 700, -5, {}},  // both endpoints above
          {-10, 5, 5, -10, {}},     // the first endpoint moves to (0, -5), above like the second
          {3, 3, 3, 3, {{3, 3}}},
          {-3, 3, -3, 3, {}},
          // Offsets of exactly 0.5 and 1.5 go to the even integers 0 and 2.
          {-1, 10, 1, 11, ReferenceLine(0, 10, 1, 11)},
          {-1, 10, 1, 13, ReferenceLine(0, 12, 1, 13)},
          {-1, 11, 1, 12, ReferenceLine(0, 11, 1, 12)},
          // 42/20 to 64 bits, times 15, lies just below 31.5.
          {-15, 0, 5, 42, ReferenceLine(0, 31, 5, 42)},
          {5, 42, -15, 0, ReferenceLine(0, 31, 5, 42)},
          // (0, -6), then (8, 0), then the other endpoint to (639, 456).
          {-20, -20, 700, 500, ReferenceLine(639, 456, 8, 0)},
      });
  // The near tie decides a pixel: row 32 would draw another line.
  EXPECT_NE(ReferenceLine(0, 31, 5, 42), ReferenceLine(0, 32, 5, 42));
}

TEST_F(LineClipTest, ViewportOffsetAndClip) {
  SetViewport(100, 50, 539, 429);
  ExpectCases(
      {
          {0, 0, 10, 0, Row(50, 100, 110)},
          {0, 0, 440, 380, ReferenceLine(100, 50, 539, 429)},
          {-10, 5, 700, 5, Row(55, 100, 539)},
          {5, -100, 5, 1000, Column(105, 50, 429)},
          {-1, -1, -1, -1, {}},
          {439, 379, 439, 379, {{539, 429}}},
          {441, 0, 441, 379, {}},  // just right of the viewport
      });
}

TEST_F(LineClipTest, EmptyViewportDrawsNothing) {
  for (const auto& v : {std::array{10, 10, 9, 20}, std::array{10, 10, 20, 9}, std::array{639, 479, 0, 0}}) {
    SetViewport(v[0], v[1], v[2], v[3]);
    Line(-5, -5, 700, 500);
    Line(0, 0, 0, 0);
    Line(3, 5, 3, 5);
    EXPECT_TRUE(DrewExactly({}));
  }
}

// Inside the viewport nothing is clipped: Line is DrawLine moved by the origin.
TEST_F(LineClipTest, InsideTheViewportLineIsDrawLine) {
  std::mt19937 random(21);
  for (const auto& v : {std::array{0, 0, 639, 479}, std::array{100, 50, 539, 429}, std::array{7, 300, 20, 479}}) {
    SetViewport(v[0], v[1], v[2], v[3]);
    raster_test::UniformInt<int32_t> x(0, v[2] - v[0]), y(0, v[3] - v[1]);
    for (int i = 0; i < 300; ++i) {
      const int32_t x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
      DrawLine(x1 + v[0], y1 + v[1], x2 + v[0], y2 + v[1]);
      const PixelSet expected = Drawn();
      Line(x1, y1, x2, y2);
      ASSERT_TRUE(DrewExactly(expected)) << Call("Line", x1, y1, x2, y2) << " in viewport " << v[0] << ", " << v[1];
    }
  }
}

TEST_F(LineClipTest, NothingOutsideTheViewportChanges) {
  SetViewport(100, 50, 539, 429);
  std::mt19937 random(22);
  raster_test::UniformInt<int32_t> coordinate(-1000, 1500);
  for (int i = 0; i < 500; ++i) {
    const int32_t x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    Line(x1, y1, x2, y2);
    for (const Pixel& p : Drawn()) {
      ASSERT_TRUE(p.x >= 100 && p.x <= 539 && p.y >= 50 && p.y <= 429)
          << Call("Line", x1, y1, x2, y2) << " drew (" << p.x << ", " << p.y << ")";
    }
  }
}

// Line moves its first endpoint first. The order shows when both ends lie
// outside: moving (681, 42) first gives
// (639, 5), then (620, -12) moves to (633, 0); the other way round (620, -12)
// moves to (634, 0) first and then (681, 42) to (639, 4).
TEST_F(LineClipTest, ClippingMovesTheFirstEndpointFirst) {
  Line(681, 42, 620, -12);
  EXPECT_TRUE(DrewExactly(ReferenceLine(633, 0, 639, 5)));
  Line(620, -12, 681, 42);
  EXPECT_TRUE(DrewExactly(ReferenceLine(634, 0, 639, 4)));
}

// Compares Line with the clipper with exact rational offsets, which differs
// only where an offset lies within a hair of a half; those few cases are
// counted apart and checked only to stay inside the viewport and the screen.
class ClipComparison {
 public:
  void Check(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t left = graphics::XLeft, top = graphics::YTop, right = graphics::XRight, bottom = graphics::YBottom;
    const reference::ExactClip r = reference::ClipExactly(int64_t{x1} + left, int64_t{y1} + top, int64_t{x2} + left,
                                                          int64_t{y2} + top, left, top, right, bottom);
    EXPECT_NE(r.outcome, reference::ClipOutcome::kUnended) << "the exact clip did not end";
    Line(x1, y1, x2, y2);
    const PixelSet drawn = Drawn();
    const std::string call = Call("Line", x1, y1, x2, y2);
    for (const Pixel& p : drawn) {
      ASSERT_TRUE(p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) << call << " drew outside the viewport";
    }
    if (r.near_tie) {
      ++near_ties_;
      return;
    }
    ++compared_;
    const PixelSet expected =
        r.outcome == reference::ClipOutcome::kAccepted ? ReferenceLine(r.x1, r.y1, r.x2, r.y2) : PixelSet{};
    if (!expected.empty()) ++drawn_;
    ASSERT_EQ(drawn, expected) << call << " in viewport " << left << ", " << top << ", " << right << ", " << bottom;
  }
  int compared() const { return compared_; }
  int drawn() const { return drawn_; }
  int near_ties() const { return near_ties_; }

 private:
  int compared_ = 0, drawn_ = 0, near_ties_ = 0;
};

TEST_F(LineClipTest, SixteenBitLinesMatchTheExactClipper) {
  std::mt19937 random(23);
  ClipComparison clip;
  for (const auto& v : {std::array{0, 0, 639, 479}, std::array{100, 50, 539, 429}, std::array{300, 200, 301, 260}}) {
    SetViewport(v[0], v[1], v[2], v[3]);
    raster_test::UniformInt<int32_t> near(-300, 940), far(-32768 + 640, 32767 - 640);
    for (int i = 0; i < 1500; ++i) {
      auto& pick = i % 3 == 0 ? far : near;
      clip.Check(pick(random), pick(random), near(random), near(random));
    }
  }
  EXPECT_GT(clip.compared(), 4400);
  EXPECT_GT(clip.drawn(), 1500);
}

// Coordinates far beyond 16 bits, with the origin added in 64 bits.
TEST_F(LineClipTest, WideLinesMatchTheExactClipper) {
  std::mt19937 random(24);
  ClipComparison clip;
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  raster_test::UniformInt<int32_t> any(kMin, kMax), near(-500, 1000);
  for (const auto& v : {std::array{0, 0, 639, 479}, std::array{100, 50, 539, 429}}) {
    SetViewport(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 3000; ++i) {
      if (i % 2 == 0) {
        clip.Check(any(random), any(random), any(random), any(random));
      } else {
        // From far away to a point inside the viewport.
        const int32_t x2 = raster_test::UniformInt<int32_t>(0, v[2] - v[0])(random);
        const int32_t y2 = raster_test::UniformInt<int32_t>(0, v[3] - v[1])(random);
        const int64_t scale = int64_t{1} << raster_test::UniformInt<int>(10, 22)(random);
        const int64_t x1 = std::clamp(x2 + (near(random) - 250) * scale, int64_t{kMin}, int64_t{kMax});
        const int64_t y1 = std::clamp(y2 + (near(random) - 250) * scale, int64_t{kMin}, int64_t{kMax});
        clip.Check(static_cast<int32_t>(x1), static_cast<int32_t>(y1), x2, y2);
      }
    }
  }
  EXPECT_GT(clip.compared(), 5900);
  // Every line to a point inside draws, unless an exact tie took it out.
  EXPECT_GT(clip.drawn(), 2900);
  EXPECT_LT(clip.near_ties(), 100);
}

// A viewport that leaves the screen clips as usual, and only the pixels that
// fall on the screen are set.
TEST_F(LineClipTest, ViewportsOffTheScreen) {
  std::mt19937 random(25);
  ClipComparison clip;
  for (const auto& v : {std::array{-100, -50, 800, 600}, std::array{-32768, -32768, 32767, 32767},
                        std::array{600, 400, 1200, 900}, std::array{1000, 1000, 2000, 2000},
                        std::array{-2000, -2000, -1, 479}}) {
    SetViewport(v[0], v[1], v[2], v[3]);
    raster_test::UniformInt<int32_t> x(-700 - v[0], 1340 - v[0]), y(-500 - v[1], 980 - v[1]);
    for (int i = 0; i < 600; ++i) clip.Check(x(random), y(random), x(random), y(random));
  }
  EXPECT_GT(clip.compared(), 2900);
  EXPECT_GT(clip.drawn(), 500);
}

TEST_F(LineClipTest, WideCoordinatesWithAnOrigin) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  SetViewport(100, 50, 539, 429);
  ExpectCases({
      {kMax, 5, kMin, 5, Row(55, 100, 539)},
      {kMin, kMin, kMax, kMax, ReferenceLine(100, 50, 479, 429)},  // the diagonal x = y + 50
      {7, kMax, 7, kMin, Column(107, 50, 429)},
      {kMax, kMax, kMax - 5, kMax, {}},
      {kMin, 0, kMin, 10, {}},
  });
  SetViewport(-100, -50, 800, 600);
  ExpectCases({
      {0, 100, 900, 100, Row(50, 0, 639)},
      {kMin, 100, kMax, 100, Row(50, 0, 639)},
      {0, 0, 1000, 1000, ReferenceLine(-100, -50, 650, 700)},
  });
}

TEST_F(LineClipTest, ViewportWhollyOffTheScreenDrawsNothing) {
  std::mt19937 random(26);
  raster_test::UniformInt<int32_t> coordinate(-5000, 5000);
  for (const auto& v : {std::array{1000, 1000, 2000, 2000}, std::array{-2000, 0, -1, 479}, std::array{0, 480, 639, 9999},
                        std::array{-32768, -32768, -32768, -32768}}) {
    SetViewport(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 200; ++i) Line(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
    Rectangle(-32768, -32768, 32767, 32767);
    const std::array<tPoint, 3> triangle{{{-30000, -30000}, {30000, 0}, {0, 30000}}};
    DrawPoly(3, triangle);
    EXPECT_TRUE(DrewExactly({})) << "viewport " << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3];
  }
}

TEST_F(LineClipTest, DrawPolyOutlines) {
  const std::array<tPoint, 3> triangle{{{0, 0}, {10, 0}, {10, 10}}};
  DrawPoly(3, triangle);
  EXPECT_TRUE(DrewExactly(Union({Row(0, 0, 10), Column(10, 0, 10), ReferenceLine(0, 0, 10, 10)})));
  DrawPoly(1, triangle);
  EXPECT_TRUE(DrewExactly({{0, 0}}));
  DrawPoly(2, triangle);
  EXPECT_TRUE(DrewExactly(Row(0, 0, 10)));
  for (const int32_t n : {0, -1, std::numeric_limits<int32_t>::min()}) {
    DrawPoly(n, triangle);
    DrawPoly(n, triangle.data());
    EXPECT_TRUE(DrewExactly({})) << "n = " << n;
  }
  const std::array<tPoint, 1> outside{{{-1, 5}}};
  DrawPoly(1, outside);
  EXPECT_TRUE(DrewExactly({}));
}

TEST_F(LineClipTest, DrawPolyIsClippedAndMovedByTheOrigin) {
  SetViewport(100, 50, 539, 429);
  graphics::tPoly poly{};
  poly[0] = {-50, 10};
  poly[1] = {20, 10};
  poly[2] = {20, -50};
  DrawPoly(3, poly);
  // The closing edge from (-50, 10) to (20, -50) reaches x = 0 at
  // y = 10 + R(-60/70, 50) = -33, above the viewport like its other end, so
  // only the first two edges show, cut at the left and top.
  EXPECT_TRUE(DrewExactly(Union({Row(60, 100, 120), Column(120, 50, 60)})));
}

// The closing edge runs from the first vertex to the last: with (681, 42)
// first the clip ends at (633, 0)-(639, 5), the other way round at
// (634, 0)-(639, 4). The other two edges lie wholly off the screen.
TEST_F(LineClipTest, DrawPolyClosesFromTheFirstVertexToTheLast) {
  const std::array<tPoint, 3> forward{{{681, 42}, {700, -20}, {620, -12}}};
  DrawPoly(3, forward);
  EXPECT_TRUE(DrewExactly(ReferenceLine(633, 0, 639, 5)));
  const std::array<tPoint, 3> backward{{{620, -12}, {700, -20}, {681, 42}}};
  DrawPoly(3, backward);
  EXPECT_TRUE(DrewExactly(ReferenceLine(634, 0, 639, 4)));
  const std::array<tPoint, 2> edge{{{681, 42}, {620, -12}}};
  DrawPoly(2, edge);
  EXPECT_TRUE(DrewExactly(ReferenceLine(633, 0, 639, 5)));
}

// A span bounds the count: vertices beyond it are never read, and the
// outline closes at the last vertex that exists.
TEST_F(LineClipTest, DrawPolyCountBeyondTheSpan) {
  const std::array<tPoint, 4> square{{{10, 10}, {20, 10}, {20, 20}, {10, 20}}};
  const std::span<const tPoint> first_three = std::span(square).first(3);
  DrawPoly(3, first_three);
  const PixelSet three = Drawn();
  ASSERT_EQ(three, Union({Row(10, 10, 20), Column(20, 10, 20), ReferenceLine(10, 10, 20, 20)}));
  for (const int32_t n : {4, 1000, std::numeric_limits<int32_t>::max()}) {
    DrawPoly(n, first_three);
    EXPECT_TRUE(DrewExactly(three)) << "n = " << n;
    DrawDrawPoly(n, first_three);
    EXPECT_TRUE(DrewExactly(three)) << "n = " << n;
  }
  DrawPoly(4, square);
  EXPECT_TRUE(DrewExactly(Union({Row(10, 10, 20), Row(20, 10, 20), Column(10, 10, 20), Column(20, 10, 20)})));
}

TEST_F(LineClipTest, DrawDrawPolyIgnoresTheViewport) {
  SetViewport(100, 50, 539, 429);
  const std::array<tPoint, 3> triangle{{{0, 0}, {10, 0}, {10, 10}}};
  DrawDrawPoly(3, triangle);
  EXPECT_TRUE(DrewExactly(Union({Row(0, 0, 10), Column(10, 0, 10), ReferenceLine(0, 0, 10, 10)})));
  DrawDrawPoly(3, triangle.data());
  EXPECT_TRUE(DrewExactly(Union({Row(0, 0, 10), Column(10, 0, 10), ReferenceLine(0, 0, 10, 10)})));
  DrawDrawPoly(1, triangle);
  EXPECT_TRUE(DrewExactly({{0, 0}}));
  DrawDrawPoly(0, triangle);
  DrawDrawPoly(-5, triangle);
  EXPECT_TRUE(DrewExactly({}));
  // Vertices off the screen: the on-screen pixels of each edge.
  const std::array<tPoint, 3> large{{{-1000, 5}, {2000, 5}, {-1000, 900}}};
  DrawDrawPoly(3, large);
  EXPECT_TRUE(DrewExactly(
      Union({Row(5, 0, 639), ReferenceLine(2000, 5, -1000, 900), ReferenceLine(-1000, 5, -1000, 900)})));
}

TEST_F(LineClipTest, Rectangles) {
  const PixelSet outline = Union({Row(10, 10, 20), Row(15, 10, 20), Column(10, 10, 15), Column(20, 10, 15)});
  Rectangle(10, 10, 20, 15);
  EXPECT_TRUE(DrewExactly(outline));
  Rectangle(20, 15, 10, 10);
  EXPECT_TRUE(DrewExactly(outline));
  Rectangle(20, 10, 10, 15);
  EXPECT_TRUE(DrewExactly(outline));
  // Every side lies outside: clipping goes side by side.
  Rectangle(-5, -5, 700, 500);
  EXPECT_TRUE(DrewExactly({}));
  Rectangle(-5, 10, 20, 30);
  EXPECT_TRUE(DrewExactly(Union({Row(10, 0, 20), Row(30, 0, 20), Column(20, 10, 30)})));
  Rectangle(7, 7, 7, 7);
  EXPECT_TRUE(DrewExactly({{7, 7}}));
  SetViewport(100, 50, 539, 429);
  Rectangle(-10, -10, 439, 379);
  EXPECT_TRUE(DrewExactly(Union({Row(429, 100, 539), Column(539, 50, 429)})));
  Rectangle(0, 0, 439, 379);
  EXPECT_TRUE(DrewExactly(Union({Row(50, 100, 539), Row(429, 100, 539), Column(100, 50, 429), Column(539, 50, 429)})));
}

}  // namespace
