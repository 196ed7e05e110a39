// Circles and ellipses: small ones pixel by pixel, circles against the classic
// midpoint walk, every outline and fill against the per-pixel rule, the
// outline's shape (8-connected, symmetric, transposed by swapping the radii,
// the fill's edge), and clipping, huge radii and random cases against the
// reference of the whole unit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <raster/core.h>
#include "reference/ellipse.h"
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using shapes_test::Call;
using shapes_test::kUntouched;

using Offset = std::pair<int64_t, int64_t>;  // (dx, dy) from the centre
using Offsets = std::set<Offset>;

constexpr int32_t kCx = 320, kCy = 240;  // the centre of the shapes drawn whole

// Whether a call changed pixel (x, y) of the screen.
bool DrawnAt(int64_t x, int64_t y) {
  return x >= 0 && x < 640 && y >= 0 && y < 480 && g::Buf[static_cast<size_t>(y)][static_cast<size_t>(x)] != kUntouched;
}

// The pixels that differ from kUntouched, as offsets from (cx, cy).
Offsets DrawnAround(int64_t cx, int64_t cy) {
  Offsets drawn;
  for (int64_t y = 0; y < 480; ++y)
    for (int64_t x = 0; x < 640; ++x)
      if (g::Buf[static_cast<size_t>(y)][static_cast<size_t>(x)] != kUntouched) drawn.insert({x - cx, y - cy});
  return drawn;
}

// The offsets a rule covers within the radii's box.
template <typename Rule>
Offsets Covered(int64_t a, int64_t b, Rule rule) {
  Offsets covered;
  for (int64_t dy = -b; dy <= b; ++dy)
    for (int64_t dx = -a; dx <= a; ++dx)
      if (rule(a, b, dx, dy)) covered.insert({dx, dy});
  return covered;
}

// A picture of the box around the centre, one string a row, 'X' drawn.
std::vector<std::string> Picture(int64_t a, int64_t b) {
  std::vector<std::string> rows;
  for (int64_t dy = -b; dy <= b; ++dy) {
    std::string row;
    for (int64_t dx = -a; dx <= a; ++dx) row += DrawnAt(kCx + dx, kCy + dy) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

bool EightConnected(const Offsets& pixels) {
  if (pixels.empty()) return true;
  std::set<Offset> seen = {*pixels.begin()};
  std::deque<Offset> queue = {*pixels.begin()};
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dx = -1; dx <= 1; ++dx)
        if (pixels.contains({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second)
          queue.push_back({x + dx, y + dy});
  }
  return seen.size() == pixels.size();
}

class EllipseTest : public shapes_test::ShapesTest {
 protected:
  Offsets Outline(int32_t a, int32_t b) {
    reference::FillFrame(kUntouched);
    g::DrawEllipse(kCx, kCy, a, b);
    return DrawnAround(kCx, kCy);
  }
  Offsets Fill(int32_t a, int32_t b) {
    reference::FillFrame(kUntouched);
    g::DrawFillEllipse(kCx, kCy, a, b);
    return DrawnAround(kCx, kCy);
  }
};

TEST_F(EllipseTest, SmallShapesPixelByPixel) {
  struct Case {
    const char* name;
    void (*draw)(int32_t a, int32_t b);
    int32_t a, b;
    std::vector<std::string> picture;
  };
  const auto outline = [](int32_t a, int32_t b) { g::DrawEllipse(kCx, kCy, a, b); };
  const auto fill = [](int32_t a, int32_t b) { g::DrawFillEllipse(kCx, kCy, a, b); };
  const auto circle = [](int32_t r, int32_t) { g::DrawCircle(kCx, kCy, r); };
  const std::vector<Case> cases = {
      {"circle 0", circle, 0, 0, {"X"}},
      {"circle 1", circle, 1, 1, {".X.", "X.X", ".X."}},
      {"circle 2", circle, 2, 2, {".XXX.", "X...X", "X...X", "X...X", ".XXX."}},
      {"circle 3", circle, 3, 3, {"..XXX..", ".X...X.", "X.....X", "X.....X", "X.....X", ".X...X.", "..XXX.."}},
      {"filled circle 3", fill, 3, 3,
       {"..XXX..", ".XXXXX.", "XXXXXXX", "XXXXXXX", "XXXXXXX", ".XXXXX.", "..XXX.."}},
      {"ellipse 5 x 2", outline, 5, 2, {"..XXXXXXX..", ".X.......X.", "X.........X", ".X.......X.", "..XXXXXXX.."}},
      {"filled ellipse 5 x 2", fill, 5, 2,
       {"..XXXXXXX..", ".XXXXXXXXX.", "XXXXXXXXXXX", ".XXXXXXXXX.", "..XXXXXXX.."}},
      {"ellipse 2 x 5", outline, 2, 5,
       {"..X..", ".X.X.", "X...X", "X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
      {"ellipse 3 x 0", outline, 3, 0, {"XXXXXXX"}},
      {"filled ellipse 0 x 2", fill, 0, 2, {"X", "X", "X", "X", "X"}},
  };
  for (const Case& c : cases) {
    reference::FillFrame(kUntouched);
    c.draw(c.a, c.b);
    EXPECT_EQ(Picture(c.a, c.b), c.picture) << c.name;
    EXPECT_EQ(reference::PixelsNot(kUntouched), Covered(c.a, c.b, [&](int64_t, int64_t, int64_t dx, int64_t dy) {
                                                   return DrawnAt(kCx + dx, kCy + dy);
                                                 }).size())
        << c.name << ": nothing outside the box";
  }
}

TEST_F(EllipseTest, ANegativeRadiusDrawsNothing) {
  for (const auto& [a, b] : {std::pair{-1, 5}, {5, -1}, {-1, -1}, {INT32_MIN, 3}, {3, INT32_MIN}}) {
    g::DrawEllipse(kCx, kCy, a, b);
    g::DrawFillEllipse(kCx, kCy, a, b);
    g::Ellipse(kCx, kCy, a, b);
    g::FillEllipse(kCx, kCy, a, b);
  }
  g::DrawCircle(kCx, kCy, -1);
  g::FillCircle(kCx, kCy, INT32_MIN);
  EXPECT_EQ(reference::PixelsNot(kUntouched), 0u);
}

TEST_F(EllipseTest, CirclesAreTheClassicMidpointCircle) {
  const auto classic = [](int64_t r) {
    Offsets pixels;
    reference::ForEachMidpointCirclePixel(r, [&](int64_t dx, int64_t dy) { pixels.insert({dx, dy}); });
    return pixels;
  };
  for (int32_t r = 0; r <= 239; ++r) {
    reference::FillFrame(kUntouched);
    g::DrawCircle(kCx, kCy, r);
    ASSERT_EQ(DrawnAround(kCx, kCy), classic(r)) << "radius " << r;
  }
  // Larger circles, on both sides of the radius where the walk gives way to
  // rows computed on their own, centred below the screen so that the top of
  // the arc crosses it.
  for (const int32_t r : {300, 1000, 4095, 4096, 4097, 5000, 100000}) {
    reference::FillFrame(kUntouched);
    const int64_t cy = 200 + int64_t{r};
    g::DrawCircle(kCx, static_cast<int32_t>(cy), r);
    Offsets on_screen;
    for (const Offset& p : classic(r))
      if (kCx + p.first >= 0 && kCx + p.first < 640 && cy + p.second >= 0 && cy + p.second < 480) on_screen.insert(p);
    ASSERT_EQ(DrawnAround(kCx, cy), on_screen) << "radius " << r;
  }
}

TEST_F(EllipseTest, OutlineAndFillAreThePerPixelRule) {
  const std::vector<int32_t> radii = {0, 1, 2, 3, 4, 5, 7, 8, 13, 21, 34, 55, 89, 144, 233};
  for (const int32_t a : radii)
    for (const int32_t b : radii) {
      if (b > 239) continue;
      ASSERT_EQ(Outline(a, b), Covered(a, b, reference::EllipseOutlineCovers)) << Call("Ellipse", a, b);
      ASSERT_EQ(Fill(a, b), Covered(a, b, reference::EllipseCovers)) << Call("FillEllipse", a, b);
    }
  // Rows near the top of these end where the flat test still passes beyond
  // the 45-degree line, which the last flat pixel bounds.
  for (const auto& [a, b] : {std::pair{6, 11}, {9, 26}, {12, 47}, {15, 74}, {18, 63}})
    ASSERT_EQ(Outline(a, b), Covered(a, b, reference::EllipseOutlineCovers)) << Call("Ellipse", a, b);
}

TEST_F(EllipseTest, TheOutlineIsEightConnectedSymmetricAndTransposedBySwappingTheRadii) {
  std::vector<std::pair<int32_t, int32_t>> radii;
  for (int32_t a = 0; a <= 30; ++a)
    for (int32_t b = 0; b <= 30; ++b) radii.push_back({a, b});
  std::mt19937 random(3);
  for (int k = 0; k < 100; ++k)
    radii.push_back({static_cast<int32_t>(random() % 240), static_cast<int32_t>(random() % 240)});
  for (const auto& [a, b] : radii) {
    const Offsets outline = Outline(a, b);
    EXPECT_TRUE(EightConnected(outline)) << Call("Ellipse", a, b);
    Offsets mirrored, transposed;
    for (const auto& [x, y] : outline) {
      mirrored.insert({-x, y});
      mirrored.insert({x, -y});
      transposed.insert({y, x});
    }
    EXPECT_EQ(mirrored, outline) << Call("Ellipse", a, b);
    EXPECT_EQ(Outline(b, a), transposed) << Call("Ellipse", a, b);
  }
}

// Every row of the fill runs from the outline's leftmost pixel on that row to
// its rightmost, and the outline lies in the fill.
TEST_F(EllipseTest, TheFillIsTheOutlineAndWhatLiesBetween) {
  for (const auto& [a, b] : {std::pair{0, 0}, {1, 1}, {10, 3}, {3, 10}, {100, 100}, {300, 40}, {17, 200}, {239, 238}}) {
    const Offsets outline = Outline(a, b), fill = Fill(a, b);
    Offsets between;
    for (int64_t dy = -b; dy <= b; ++dy) {
      int64_t left = INT64_MAX, right = INT64_MIN;
      for (const auto& [x, y] : outline)
        if (y == dy) left = std::min(left, x), right = std::max(right, x);
      for (int64_t dx = left; dx <= right; ++dx) between.insert({dx, dy});
    }
    EXPECT_EQ(fill, between) << Call("FillEllipse", a, b);
  }
}

TEST_F(EllipseTest, TheClippedFormsTakeViewportCoordinatesAndClipToTheViewport) {
  struct Viewport {
    int32_t left, top, right, bottom;
  };
  const std::vector<Viewport> viewports = {
      {100, 50, 299, 149}, {0, 0, 639, 479}, {-50, -20, 100, 60}, {600, 400, 900, 700},
      {300, 200, 100, 400}, {5, 5, 5, 5},    {65536 + 10, 20, 600, -65536 + 400},
  };
  const std::vector<std::array<int32_t, 4>> shapes = {
      {100, 50, 100, 50}, {0, 0, 30, 30}, {-20, 70, 200, 10}, {150, -500, 40, 600}, {90, 40, 0, 0}, {0, 0, 1, 0},
  };
  for (const Viewport& v : viewports)
    for (const auto& [x, y, a, b] : shapes)
      for (const bool filled : {false, true}) {
        reference::FillFrame(kUntouched);
        g::SetViewport(v.left, v.top, v.right, v.bottom);
        Reference().Ellipse(x, y, a, b, filled);
        filled ? g::FillEllipse(x, y, a, b) : g::Ellipse(x, y, a, b);
        EXPECT_TRUE(AsReference()) << Call("SetViewport", v.left, v.top, v.right, v.bottom) << " "
                                   << Call(filled ? "FillEllipse" : "Ellipse", x, y, a, b);
      }
  // The circles are the ellipses with both radii r.
  g::SetViewport(100, 50, 299, 149);
  reference::FillFrame(kUntouched);
  reference::Graphics& expected = Reference();
  expected.Ellipse(20, 30, 60, 60, false);
  expected.Ellipse(150, 90, 40, 40, true);
  g::Circle(20, 30, 60);
  g::FillCircle(150, 90, 40);
  EXPECT_TRUE(AsReference());
}

TEST_F(EllipseTest, HugeRadiiAndCentresFarOffTheScreenDrawTheVisibleRows) {
  constexpr int32_t kMax = INT32_MAX;
  struct Case {
    int32_t x, y, a, b;
  };
  const std::vector<Case> cases = {
      {320, kMax, kMax, kMax - 200},              // the bottom's arc far below, crossing the top rows
      {320, -kMax + 300, kMax, kMax},              // the top's arc far above
      {INT32_MIN + 100, 240, kMax, 100},           // a flat ellipse whose right end reaches in
      {kMax - 1000, 240, kMax - 500, 3000},        // its left end
      {320, 240, kMax, kMax},                      // the screen lies inside it
      {320, 240, kMax, 0},                         // one row, cut to the screen
      {320, 240, 1, kMax},                         // three columns
      {320, 240 + 4096 - 100, 4096, 4096},         // walked
      {320, 240 + 4097 - 100, 4097, 4097},         // computed row by row
      {-3000, 240, 4000, 4096},                    // walked, much of it off the screen
      {-3000, 240, 4000, 4097},                    // the same, row by row
      {320, 4799 + 100, 120, 4799},                // its top rows bounded by the last flat pixel
      {320, 2999999 + 100, 3000, 2999999},         // the same, larger
      {kMax, kMax, kMax, kMax},                    // nothing reaches the screen
  };
  for (const Case& c : cases)
    for (const bool filled : {false, true}) {
      reference::FillFrame(kUntouched);
      Reference().DrawEllipse(c.x, c.y, c.a, c.b, filled);
      filled ? g::DrawFillEllipse(c.x, c.y, c.a, c.b) : g::DrawEllipse(c.x, c.y, c.a, c.b);
      EXPECT_TRUE(AsReference()) << Call(filled ? "DrawFillEllipse" : "DrawEllipse", c.x, c.y, c.a, c.b);
    }
}

// Circles whose outline takes the classic walk while the clip rectangle cuts
// them: radii up to the rows they are drawn in, about the screen's edges.
TEST_F(EllipseTest, ClippedCirclesThatFitTheirRowsAgreeWithTheReference) {
  const std::vector<std::pair<int32_t, int32_t>> centres = {{320, 240}, {0, 0},   {639, 479}, {-200, 240},
                                                            {320, 700}, {700, -3}, {320, 479}};
  for (const int32_t r : {2, 100, 239, 240, 241, 300, 479, 480, 481})
    for (const auto& [x, y] : centres) {
      reference::FillFrame(kUntouched);
      Reference().DrawEllipse(x, y, r, r, false);
      g::DrawCircle(x, y, r);
      ASSERT_TRUE(AsReference()) << Call("DrawCircle", x, y, r);
      g::SetViewport(100, 50, 299, 149);
      Reference().Ellipse(x, y, r, r, false);
      g::Circle(x, y, r);
      ASSERT_TRUE(AsReference()) << Call("SetViewport", 100, 50, 299, 149) << " " << Call("Circle", x, y, r);
      g::SetViewport(0, 0, 639, 479);
    }
}

// The clip rectangle decides some shapes alone: one it misses draws nothing,
// an outline whose inside holds it draws nothing, a fill around it is the
// rectangle; and it bounds the rows that are walked. Here its corners lie a
// pixel or two either side of the curve, for radii of every size: the far
// corner of the screen, the near one, and a small viewport's.
TEST_F(EllipseTest, ClipCornersAtTheCurveAgreeWithTheReference) {
  const std::vector<std::pair<int32_t, int32_t>> radii = {
      {700, 500},         {4096, 4096},       {4097, 4097},         {100000, 100000},     {3000000, 2000000},
      {INT32_MAX, 999999}, {999999, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX - 1}};
  for (const auto& radius : radii)
    for (const int64_t dy : {int64_t{240}, int64_t{radius.second} / 3, int64_t{radius.second} / 2 + 7,
                             int64_t{radius.second} - 300}) {
      const int32_t a = radius.first, b = radius.second;
      const int64_t width = reference::EllipseHalfWidth(a, b, dy);
      for (const int64_t dx : {width - 1, width, width + 1, width + 2})
        for (const bool filled : {false, true}) {
          const auto draw = [&](int64_t x, int64_t y, const char* where) {
            const auto cx = static_cast<int32_t>(x), cy = static_cast<int32_t>(y);
            reference::FillFrame(kUntouched);
            Reference().DrawEllipse(cx, cy, a, b, filled);
            filled ? g::DrawFillEllipse(cx, cy, a, b) : g::DrawEllipse(cx, cy, a, b);
            EXPECT_TRUE(AsReference()) << where << ": " << Call(filled ? "DrawFillEllipse" : "DrawEllipse", cx, cy, a, b);
          };
          if (dx >= 320) draw(639 - dx, 479 - dy, "far corner");
          if (dx >= 1) draw(-dx, -dy, "near corner");
          g::SetViewport(100, 50, 299, 149);
          const auto vx = static_cast<int32_t>(199 - dx), vy = static_cast<int32_t>(99 - dy);
          reference::FillFrame(kUntouched);
          Reference().Ellipse(vx, vy, a, b, filled);
          filled ? g::FillEllipse(vx, vy, a, b) : g::Ellipse(vx, vy, a, b);
          EXPECT_TRUE(AsReference()) << "viewport corner: " << Call(filled ? "FillEllipse" : "Ellipse", vx, vy, a, b);
          g::SetViewport(0, 0, 639, 479);
        }
    }
}

// Near the top of a large ellipse each row's half width lies far from the
// last one's: there the walk jumps, from radius 4097 on, and settles. Row
// ry - k is put on the screen's middle row with its end at the middle column,
// so that the rows around it, and where they end, are on the screen. The
// radii 32767 and 16382 are the last whose terms the walk keeps in 64 bits.
TEST_F(EllipseTest, RowsThatStepFarAgreeWithTheReference) {
  const std::vector<std::pair<int32_t, int32_t>> radii = {
      {4096, 4096},      {4097, 4097},     {8192, 8192},      {65536, 65536},        {100000, 10},
      {5000, 4100},      {32767, 16382},   {32767, 16383},    {INT32_MAX, 12345},    {12345, INT32_MAX},
      {3000000, 2999999}, {INT32_MAX, 1 << 30}, {INT32_MAX, INT32_MAX}};
  for (const auto& [a, b] : radii)
    for (const int64_t k : {1, 2, 3, 10, 100, 1000, 100000}) {
      if (k > b) continue;
      const int64_t t = b - k;
      const auto x = static_cast<int32_t>(320 - reference::EllipseHalfWidth(a, b, t));
      const auto y = static_cast<int32_t>(240 + t);
      for (const bool filled : {false, true}) {
        reference::FillFrame(kUntouched);
        Reference().DrawEllipse(x, y, a, b, filled);
        filled ? g::DrawFillEllipse(x, y, a, b) : g::DrawEllipse(x, y, a, b);
        EXPECT_TRUE(AsReference()) << Call(filled ? "DrawFillEllipse" : "DrawEllipse", x, y, a, b);
      }
    }
}

TEST_F(EllipseTest, RandomEllipsesAgreeWithTheReference) {
  std::mt19937 random(17);
  const auto radius = [&random]() -> int32_t {
    switch (random() % 4) {
      case 0: return static_cast<int32_t>(random() % 12);
      case 1: return static_cast<int32_t>(random() % 400);
      case 2: return static_cast<int32_t>(random() % 9000);
      default: return static_cast<int32_t>(random() % (uint32_t{INT32_MAX} + 1));
    }
  };
  const auto near_screen = [&random] { return static_cast<int32_t>(random() % 1400) - 380; };
  for (int k = 0; k < 300; ++k) {
    const int32_t a = radius(), b = radius();
    // Centres near the screen, or a radius away from it, so that big ones reach in.
    const int32_t x = random() % 3 == 0 ? near_screen() - static_cast<int32_t>(a / 2 * (k % 2 == 0 ? 1 : -1))
                                        : near_screen();
    const int32_t y = near_screen();
    const bool filled = k % 2 == 0;
    g::CC = static_cast<g::tColor>(random());
    if (k % 3 == 0) g::SetViewport(near_screen(), near_screen(), near_screen(), near_screen());
    Reference().Ellipse(x, y, a, b, filled);
    filled ? g::FillEllipse(x, y, a, b) : g::Ellipse(x, y, a, b);
    ASSERT_TRUE(AsReference()) << Call("SetViewport", g::XLeft, g::YTop, g::XRight, g::YBottom) << " "
                               << Call(filled ? "FillEllipse" : "Ellipse", x, y, a, b);
  }
}

}  // namespace
