// The references are written from the rules, not from the library: they
// draw the worked examples of those rules, and the fill's crossings are the
// pixels of the line walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/fill.h"
#include "reference/frame.h"
#include "reference/line.h"
#include "uniform_int.h"

TEST(ReferenceDrawing, DrawsTheWorkedExamplesOfTheRules) {
  using Pixels = std::set<std::pair<int64_t, int64_t>>;
  const auto drawn_by = [](void (*draw)(reference::Graphics&)) {
    static reference::Graphics r;
    r.ResetDefaults();
    r.cc = 0xF81F;
    draw(r);
    Pixels drawn;
    for (int64_t y = 0; y < 480; ++y)
      for (int64_t x = 0; x < 640; ++x)
        if (r.Pixel(x, y) == 0xF81F) drawn.insert({x, y});
    return drawn;
  };
  Pixels half_slope;  // y = x / 2 rounded down, across the screen
  for (int64_t x = 0; x < 640; ++x) half_slope.insert({x, x / 2});
  struct Case {
    const char* name;
    void (*draw)(reference::Graphics&);
    Pixels pixels;
  };
  const std::vector<Case> cases = {
      {"DrawLine(0, 0, 4, 2)", [](reference::Graphics& r) { r.DrawLine(0, 0, 4, 2); },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"DrawLine(3, 0, 0, 1)", [](reference::Graphics& r) { r.DrawLine(3, 0, 0, 1); },
       {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
      {"DrawLine(0, 0, 6, 1)", [](reference::Graphics& r) { r.DrawLine(0, 0, 6, 1); },
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}}},
      {"DrawLine(3, 0, 0, 3)", [](reference::Graphics& r) { r.DrawLine(3, 0, 0, 3); },
       {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"a line far off the screen, cut by the rounding rule",
       [](reference::Graphics& r) { r.DrawLine(-100000, -50000, 100000, 50000); }, half_slope},
      {"Line(-1, 10, 1, 13)", [](reference::Graphics& r) { r.Line(-1, 10, 1, 13); }, {{0, 12}, {1, 13}}},
      {"Rectangle(12, 12, 10, 10)", [](reference::Graphics& r) { r.Rectangle(12, 12, 10, 10); },
       {{10, 10}, {11, 10}, {12, 10}, {10, 11}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}},
  };
  for (const Case& c : cases) EXPECT_EQ(drawn_by(c.draw), c.pixels) << c.name;
  // Line(-15, 0, 5, 42) is DrawLine(0, 31, 5, 42): the quotient 42/20 is
  // rounded to 64 bits first, which puts the offset just below 31.5.
  EXPECT_EQ(drawn_by([](reference::Graphics& r) { r.Line(-15, 0, 5, 42); }),
            drawn_by([](reference::Graphics& r) { r.DrawLine(0, 31, 5, 42); }));
  EXPECT_EQ(reference::Pack(31, 31, 31), 0xFFDF);
  EXPECT_EQ(reference::Pack(0, 0, 32), 0x0020);
  EXPECT_EQ(reference::Pack(32, 0, 0), 0x0000);
  EXPECT_EQ(reference::Low16(65536 + 10), 10);
  EXPECT_EQ(reference::Low16(-32769), 32767);
}

// The crossing an edge gives a row is the pixel of the line walk from one end
// to the other in that row (a steep edge) or the first pixel of the walk's
// run along it (a shallow one, walked from the left): every edge up to 24
// pixels each way, and long ones across the 16-bit range.
TEST(ReferenceFill, ACrossingIsTheFirstPixelOfTheWalkInItsRow) {
  using graphics::tPoint;
  std::vector<std::pair<tPoint, tPoint>> edges;
  for (int16_t dx = -24; dx <= 24; ++dx)
    for (int16_t dy = -24; dy <= 24; ++dy)
      if (dy != 0) edges.push_back({{7, 9}, {static_cast<int16_t>(7 + dx), static_cast<int16_t>(9 + dy)}});
  std::mt19937 rng(4);
  raster_test::UniformInt<int> any(-32768, 32767);
  for (int i = 0; i < 40; ++i)
    edges.push_back({{static_cast<int16_t>(any(rng)), static_cast<int16_t>(any(rng))},
                     {static_cast<int16_t>(any(rng)), static_cast<int16_t>(any(rng))}});
  edges.push_back({{-32768, -32768}, {32767, 32767}});
  edges.push_back({{32767, -32768}, {-32768, -32767}});
  for (const auto& [a, b] : edges) {
    if (a.y == b.y) continue;
    std::map<int64_t, int64_t> first_in_row;  // row -> x of the walk's first pixel there
    reference::WalkLine(a.x, a.y, b.x, b.y, [&first_in_row](int64_t x, int64_t y) { first_in_row.try_emplace(y, x); });
    ASSERT_EQ(static_cast<int64_t>(first_in_row.size()), std::abs(int64_t{b.y} - a.y) + 1);
    for (int64_t y = std::min(a.y, b.y) + 1; y <= std::max(a.y, b.y); ++y) {
      ASSERT_EQ(reference::Crossing(a, b, y), first_in_row.at(y))
          << "edge {" << a.x << ", " << a.y << "}-{" << b.x << ", " << b.y << "} row " << y;
    }
  }
}
