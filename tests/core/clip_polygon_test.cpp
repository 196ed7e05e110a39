// Clipping a polygon to the viewport: the vertex lists of the worked cases,
// what FillPoly then draws, the cases that draw nothing, the 1000-vertex work
// arrays, and random polygons against the viewport and their bounding box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <raster/core.h>
#include "core/polygon_clip.h"
#include "reference/fixture.h"
#include "reference/frame.h"
#include "uniform_int.h"

namespace {

using graphics::tBuf;
using graphics::tPoint;
using graphics::tPoly;
using Vertices = std::vector<tPoint>;

struct Viewport {
  int32_t left, top, right, bottom;
};
constexpr Viewport kScreen = {0, 0, 639, 479};

void Use(const Viewport& v) { graphics::SetViewport(v.left, v.top, v.right, v.bottom); }

std::string AsText(std::span<const tPoint> v) {
  std::ostringstream out;
  for (const tPoint p : v) out << "(" << p.x << ", " << p.y << ") ";
  return out.str();
}

// What ClipPolygon leaves of v: the vertices, or "refused".
std::string Clipped(const Vertices& v) {
  tPoly a, b;
  const int16_t m = graphics::detail::ClipPolygon(v, a, b);
  if (m == graphics::detail::kClipRefused) return "refused";
  return AsText(std::span<const tPoint>(a.data(), static_cast<size_t>(std::max<int16_t>(m, 0))));
}

using ClipPolygon = reference::DrawingTest;

struct ClipCase {
  const char* name;
  Viewport viewport;
  Vertices v;
  Vertices expected;
};

TEST_F(ClipPolygon, WorkedCasesGiveTheseVertexLists) {
  const ClipCase cases[] = {
      // v = -0.5 on the entering edge rounds to the even 0.
      {"entering half", kScreen, {{-1, 0}, {1, 1}, {3, 0}}, {{0, 0}, {0, 1}, {1, 1}, {3, 0}}},
      // Reversed, the crossing is measured from (-1, 0): v = 0.5 rounds to 0.
      {"leaving half", kScreen, {{3, 0}, {1, 1}, {-1, 0}}, {{0, 0}, {3, 0}, {1, 1}, {0, 0}}},
      // 10/28 * 21 is 7.5 exactly, but 10/28 at 64 bits lies below and gives 7.
      {"near tie", kScreen, {{7, 40}, {-21, 30}, {20, 20}}, {{7, 40}, {0, 37}, {0, 25}, {20, 20}}},
      {"square in a small viewport", {5, 5, 12, 12}, {{0, 0}, {20, 0}, {20, 20}, {0, 20}},
       {{5, 12}, {5, 5}, {12, 5}, {12, 12}}},
      // The first vertex is the crossing the last pass found on its closing edge.
      {"rectangle over the viewport", {10, 20, 100, 200}, {{-5, -5}, {700, -5}, {700, 600}, {-5, 600}},
       {{10, 200}, {10, 20}, {100, 20}, {100, 200}}},
      {"two vertices become three", kScreen, {{10, 10}, {-10, 20}}, {{0, 15}, {10, 10}, {0, 15}}},
      {"vertex on the bound after an outside one", kScreen, {{-10, 10}, {0, 20}, {10, 10}},
       {{0, 10}, {0, 20}, {0, 20}, {10, 10}}},
      {"touching from outside", kScreen, {{-5, 0}, {0, 5}, {-5, 10}}, {{0, 5}, {0, 5}, {0, 5}}},
      {"wholly left of the viewport", kScreen, {{-10, 5}, {-5, 5}, {-5, 10}}, {}},
      {"inverted viewport", {300, 10, 200, 400}, {{0, 0}, {639, 0}, {639, 479}}, {}},
      {"inverted rows", {0, 300, 639, 200}, {{0, 0}, {639, 0}, {639, 479}}, {}},
      {"no vertices", kScreen, {}, {}},
      {"single vertex", kScreen, {{4, 4}}, {{4, 4}}},
      {"moved into place", {100, 50, 539, 429}, {{0, 0}, {10, 0}, {0, 10}}, {{100, 50}, {110, 50}, {100, 60}}},
  };
  for (const ClipCase& c : cases) {
    Use(c.viewport);
    EXPECT_EQ(Clipped(c.v), AsText(c.expected)) << c.name;
  }
}

// Worked fills whose whole picture, fill and outline, is a plain rectangle.
TEST_F(ClipPolygon, FillPolyFillsWhatIsLeftInsideTheViewport) {
  struct Case {
    Viewport viewport;
    Vertices v;
    int32_t left, top, right, bottom;
  };
  const Case cases[] = {
      {{5, 5, 12, 12}, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 5, 5, 12, 12},
      {{10, 20, 100, 200}, {{-5, -5}, {700, -5}, {700, 600}, {-5, 600}}, 10, 20, 100, 200},
      {{100, 100, 300, 300}, {{50, 50}, {100, 50}, {100, 100}, {50, 100}}, 150, 150, 200, 200},
      // Touching the viewport at one vertex leaves only the outline's point.
      {kScreen, {{-5, 0}, {0, 5}, {-5, 10}}, 0, 5, 0, 5},
  };
  for (const Case& c : cases) {
    graphics::ResetDefaults();
    Use(c.viewport);
    graphics::FillPoly(static_cast<int16_t>(c.v.size()), c.v.data());
    for (int32_t y = 0; y < graphics::kScreenHeight; ++y) {
      for (int32_t x = 0; x < graphics::kScreenWidth; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(graphics::GetPixel(x, y), inside ? graphics::CC : 0) << AsText(c.v) << " at " << x << ", " << y;
      }
    }
  }
}

// The other worked fills: the picture of DrawFillPoly given the clipped list.
TEST_F(ClipPolygon, FillPolyDrawsTheClippedPolygonWithItsOutline) {
  const Vertices cases[] = {
      {{-1, 0}, {1, 1}, {3, 0}}, {{3, 0}, {1, 1}, {-1, 0}}, {{7, 40}, {-21, 30}, {20, 20}},
      {{10, 10}, {-10, 20}},     {{-10, 10}, {0, 20}, {10, 10}},
  };
  for (const Vertices& v : cases) {
    graphics::ResetDefaults();
    graphics::FillPoly(static_cast<int16_t>(v.size()), v.data());
    const auto actual = std::make_unique<tBuf>(graphics::Buf);
    graphics::ClearDevice();
    tPoly a, b;
    const int16_t m = graphics::detail::ClipPolygon(v, a, b);
    ASSERT_GE(m, 3) << AsText(v);
    graphics::DrawFillPoly(m, a.data());
    EXPECT_TRUE(*actual == graphics::Buf) << AsText(v);
    EXPECT_NE(reference::PixelsNot(0), 0u);
  }
}

TEST_F(ClipPolygon, FillPolyDrawsNothingWhenNothingFitsOrIsLeft) {
  const Vertices triangle = {{10, 10}, {200, 50}, {60, 300}};
  struct Case {
    const char* name;
    Viewport viewport;
    Vertices v;
    int16_t n;
  };
  const Case cases[] = {
      {"wholly outside", kScreen, {{-10, 5}, {-5, 5}, {-5, 10}}, 3},
      {"inverted viewport", {300, 10, 200, 400}, triangle, 3},
      {"n = 0", kScreen, triangle, 0},
      {"n = -1", kScreen, triangle, -1},
      {"n = -32768", kScreen, triangle, -32768},
      {"two vertices inside", kScreen, {{10, 10}, {40, 20}}, 2},
      {"one vertex", kScreen, {{10, 10}}, 1},
  };
  for (const Case& c : cases) {
    graphics::ResetDefaults();
    Use(c.viewport);
    graphics::FillPoly(c.n, c.v.data());
    graphics::FillPoly(c.n, std::span<const tPoint>(c.v));
    EXPECT_EQ(reference::PixelsNot(0), 0u) << c.name;
  }
}

// t vertices outside the left edge between inside ones, then u more inside:
// the left pass emits t + u vertices and 2t crossings, and the other passes
// keep them all.
Vertices Comb(int t, int u) {
  Vertices v;
  for (int i = 0; i < t; ++i) {
    v.push_back({1, static_cast<int16_t>(i)});
    v.push_back({-1, static_cast<int16_t>(i)});
  }
  for (int i = 0; i < u; ++i) v.push_back({static_cast<int16_t>(5 + i), static_cast<int16_t>(t)});
  return v;
}

TEST_F(ClipPolygon, WorkArraysHoldAThousandVerticesAndMoreIsRefused) {
  tPoly a, b;
  EXPECT_EQ(graphics::detail::ClipPolygon(Comb(333, 1), a, b), 1000);
  EXPECT_EQ(graphics::detail::ClipPolygon(Comb(333, 2), a, b), graphics::detail::kClipRefused);
  EXPECT_EQ(graphics::detail::ClipPolygon(Comb(500, 0), a, b), graphics::detail::kClipRefused);

  const Vertices fits = Comb(333, 1);
  graphics::FillPoly(static_cast<int16_t>(fits.size()), fits.data());
  EXPECT_NE(reference::PixelsNot(0), 0u);

  graphics::ClearDevice();
  const Vertices grows = Comb(500, 0);
  graphics::FillPoly(static_cast<int16_t>(grows.size()), grows.data());
  EXPECT_EQ(reference::PixelsNot(0), 0u);

  // 1000 vertices inside are filled; one more, where nothing would be cut,
  // is refused all the same.
  Vertices many;
  for (int i = 0; i < 1001; ++i) many.push_back({static_cast<int16_t>(i % 2 == 0 ? 10 : 300), static_cast<int16_t>(i / 4)});
  EXPECT_EQ(graphics::detail::ClipPolygon(std::span<const tPoint>(many).first(1000), a, b), 1000);
  EXPECT_EQ(graphics::detail::ClipPolygon(many, a, b), graphics::detail::kClipRefused);
  graphics::ClearDevice();
  graphics::FillPoly(1001, many.data());
  EXPECT_EQ(reference::PixelsNot(0), 0u);
  graphics::FillPoly(1000, many.data());
  EXPECT_NE(reference::PixelsNot(0), 0u);
}

TEST_F(ClipPolygon, TheSpanFormUsesOnlyTheVerticesThatExist) {
  const Vertices v = {{-20, 10}, {300, -40}, {200, 500}, {20, 600}};
  graphics::FillPoly(3, v.data());
  const auto three = std::make_unique<tBuf>(graphics::Buf);
  graphics::ClearDevice();
  graphics::FillPoly(3, std::span<const tPoint>(v));
  EXPECT_TRUE(*three == graphics::Buf);
  graphics::ClearDevice();
  graphics::FillPoly(4, v.data());
  const auto four = std::make_unique<tBuf>(graphics::Buf);
  graphics::ClearDevice();
  graphics::FillPoly(32767, std::span<const tPoint>(v));
  EXPECT_TRUE(*four == graphics::Buf);
  EXPECT_FALSE(*three == *four);
}

// Random polygons around random viewports, some reaching off the screen: the
// clipped vertices lie inside the viewport, nothing outside the viewport and
// the moved polygon's box changes, and a polygon wholly inside fills as
// DrawFillPoly fills it moved.
TEST_F(ClipPolygon, RandomPolygonsStayInsideTheViewportAndTheirBox) {
  std::mt19937 rng(31337);
  for (int trial = 0; trial < 200; ++trial) {
    graphics::ResetDefaults();
    raster_test::UniformInt<int> col(0, 639), row(0, 479);
    int x1 = col(rng), x2 = col(rng), y1 = row(rng), y2 = row(rng);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (trial % 4 == 1) {  // a viewport reaching off the screen
      x1 -= 300, y1 -= 300, x2 += 300, y2 += 300;
    }
    graphics::SetViewport(x1, y1, x2, y2);
    const bool inside_only = trial % 4 == 0;
    raster_test::UniformInt<int> vx(inside_only ? 0 : -200 - x1, inside_only ? x2 - x1 : 840 - x1);
    raster_test::UniformInt<int> vy(inside_only ? 0 : -200 - y1, inside_only ? y2 - y1 : 680 - y1);
    Vertices v(static_cast<size_t>(raster_test::UniformInt<int>(1, 40)(rng)));
    for (tPoint& p : v) p = {static_cast<int16_t>(vx(rng)), static_cast<int16_t>(vy(rng))};

    tPoly a, b;
    const int16_t m = graphics::detail::ClipPolygon(v, a, b);
    for (int16_t i = 0; i < m; ++i) {
      const tPoint p = a[static_cast<size_t>(i)];
      ASSERT_TRUE(p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2) << AsText(v) << "gives " << p.x << ", " << p.y;
    }

    graphics::FillPoly(static_cast<int16_t>(v.size()), v.data());
    const auto [xmin, xmax] = std::minmax_element(v.begin(), v.end(), [](tPoint p, tPoint q) { return p.x < q.x; });
    const auto [ymin, ymax] = std::minmax_element(v.begin(), v.end(), [](tPoint p, tPoint q) { return p.y < q.y; });
    for (int32_t y = 0; y < graphics::kScreenHeight; ++y) {
      for (int32_t x = 0; x < graphics::kScreenWidth; ++x) {
        const bool allowed = x >= std::max(x1, x1 + xmin->x) && x <= std::min(x2, x1 + xmax->x) &&
                             y >= std::max(y1, y1 + ymin->y) && y <= std::min(y2, y1 + ymax->y);
        if (!allowed) {
          ASSERT_EQ(graphics::GetPixel(x, y), 0) << AsText(v) << "changes " << x << ", " << y;
        }
      }
    }

    if (inside_only) {
      const auto clipped = std::make_unique<tBuf>(graphics::Buf);
      graphics::ClearDevice();
      Vertices moved;
      for (const tPoint p : v) moved.push_back({static_cast<int16_t>(p.x + x1), static_cast<int16_t>(p.y + y1)});
      graphics::DrawFillPoly(static_cast<int16_t>(moved.size()), moved.data());
      ASSERT_TRUE(*clipped == graphics::Buf) << AsText(v) << "in " << x1 << ", " << y1 << ", " << x2 << ", " << y2;
    }
  }
}

}  // namespace
