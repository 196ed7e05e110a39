// The scanline fill: the worked spans, rotations and reversals, the closed
// form of an edge's crossings, rows crossed by more than 127 edges, vertices
// off the screen, and random polygons against the plain even-odd reference
// (reference/fill.h).
//
// The fill's own spans are seen alone under an empty viewport at origin (0, 0):
// the outline's clipped lines then draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <raster/core.h>
#include "core/polygon_fill.h"
#include "reference/drawing.h"
#include "reference/fill.h"
#include "reference/fixture.h"
#include "reference/frame.h"
#include "uniform_int.h"

namespace {

using graphics::tBuf;
using graphics::tPoint;
using Vertices = std::vector<tPoint>;

struct Span {
  int32_t y, x1, x2;
};

void HideOutline() { graphics::SetViewport(0, 0, -1, -1); }

int16_t Count(const Vertices& v) { return static_cast<int16_t>(v.size()); }

std::unique_ptr<tBuf> Snapshot() { return std::make_unique<tBuf>(graphics::Buf); }

// Row y of a picture as its runs of drawn pixels, "3-7 9-9".
std::string RunsOf(const tBuf& b, int32_t y) {
  std::ostringstream out;
  const auto& row = b[static_cast<size_t>(y)];
  for (int32_t x = 0; x < graphics::kScreenWidth; ++x) {
    if (row[static_cast<size_t>(x)] == 0) continue;
    int32_t end = x;
    while (end + 1 < graphics::kScreenWidth && row[static_cast<size_t>(end + 1)] != 0) ++end;
    out << (out.tellp() > 0 ? " " : "") << x << "-" << end;
    x = end;
  }
  return out.str();
}

std::string AsCode(const Vertices& v) {
  std::ostringstream out;
  out << "Vertices{";
  for (const tPoint p : v) out << "{" << p.x << ", " << p.y << "}, ";
  out << "}";
  return out.str();
}

// What the reference fills of v (no outline) in CC, drawn into Buf.
void ReferenceFill(const Vertices& v) { reference::FillSpans(graphics::Buf, graphics::CC, v); }

// The fill's own spans of v compared with the reference's, on a clear frame.
::testing::AssertionResult SpansMatchReference(const Vertices& v) {
  graphics::ResetDefaults();
  HideOutline();
  graphics::DrawFillPoly(Count(v), v.data());
  const auto actual = Snapshot();
  graphics::ClearDevice();
  ReferenceFill(v);
  return reference::SameFrame(*actual, graphics::Buf) << "\n" << AsCode(v);
}

using Fill = reference::DrawingTest;

// ---- The worked cases.

struct SpanCase {
  const char* name;
  Vertices v;
  int32_t first_row, last_row;  // every row outside these is left empty
  std::vector<Span> rows;       // each listed row is exactly these spans
};

const std::vector<SpanCase>& WorkedCases() {
  static const std::vector<SpanCase> cases = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 10,
       {{1, 0, 10}, {2, 0, 10}, {5, 0, 10}, {9, 0, 10}, {10, 0, 10}}},
      {"triangle with a flat bottom", {{10, 10}, {20, 30}, {0, 30}}, 11, 30,
       {{11, 10, 10}, {12, 9, 11}, {13, 9, 11}, {14, 8, 12}, {29, 1, 19}, {30, 0, 20}}},
      {"triangle with a flat top", {{10, 10}, {30, 10}, {20, 40}}, 11, 40,
       {{11, 10, 30}, {12, 11, 29}, {13, 11, 29}, {14, 11, 29}, {15, 12, 28}, {39, 20, 20}, {40, 20, 20}}},
      {"triangle pointing right", {{0, 0}, {8, 2}, {0, 4}}, 1, 4, {{1, 0, 3}, {2, 0, 7}, {3, 0, 3}, {4, 0, 0}}},
      {"concave", {{0, 0}, {8, 2}, {16, 0}, {16, 6}, {0, 6}}, 1, 6,
       {{1, 0, 3}, {1, 11, 16}, {2, 0, 7}, {2, 8, 16}, {3, 0, 16}, {4, 0, 16}, {5, 0, 16}, {6, 0, 16}}},
      {"bow tie", {{100, 100}, {140, 100}, {100, 140}, {140, 140}}, 101, 140,
       {{101, 101, 139}, {102, 102, 138}, {119, 119, 121}, {120, 120, 120}, {121, 119, 121}, {139, 101, 139},
        {140, 100, 140}}},
      {"square in the viewport's place", {{150, 150}, {200, 150}, {200, 200}, {150, 200}}, 151, 200,
       {{151, 150, 200}, {200, 150, 200}}},
      // What FillPoly hands on in the clipping examples.
      {"clipped triangle", {{0, 0}, {0, 1}, {1, 1}, {3, 0}}, 1, 1, {{1, 0, 1}}},
      {"clipped triangle, reversed", {{0, 0}, {3, 0}, {1, 1}, {0, 0}}, 1, 1, {{1, 1, 1}}},
      {"sliver from two vertices", {{0, 15}, {10, 10}, {0, 15}}, 11, 15,
       {{11, 8, 8}, {12, 6, 6}, {13, 4, 4}, {14, 2, 2}, {15, 0, 0}}},
      {"three vertices on one row", {{5, 7}, {20, 7}, {12, 7}}, 1, 0, {}},
      {"three equal vertices", {{0, 5}, {0, 5}, {0, 5}}, 1, 0, {}},
  };
  return cases;
}

TEST_F(Fill, WorkedPolygonsFillTheirRowsWithExactlyTheseSpans) {
  for (const SpanCase& c : WorkedCases()) {
    SCOPED_TRACE(c.name);
    graphics::ResetDefaults();
    HideOutline();
    graphics::DrawFillPoly(Count(c.v), c.v.data());
    const auto actual = Snapshot();
    graphics::ClearDevice();
    for (const Span& s : c.rows) graphics::DrawHLine(s.y, s.x1, s.x2);
    for (int32_t y = 0; y < graphics::kScreenHeight; ++y) {
      const bool listed = std::any_of(c.rows.begin(), c.rows.end(), [y](const Span& s) { return s.y == y; });
      if (listed || y < c.first_row || y > c.last_row) {
        EXPECT_EQ(RunsOf(*actual, y), RunsOf(graphics::Buf, y)) << "row " << y;
      }
    }
    EXPECT_TRUE(SpansMatchReference(c.v));
  }
}

TEST_F(Fill, RotatingOrReversingTheVerticesGivesTheSamePicture) {
  for (const SpanCase& c : WorkedCases()) {
    SCOPED_TRACE(c.name);
    graphics::ResetDefaults();
    graphics::DrawFillPoly(Count(c.v), c.v.data());
    const auto original = Snapshot();
    for (const bool reversed : {false, true}) {
      for (size_t shift = 0; shift < c.v.size(); ++shift) {
        Vertices w = c.v;
        if (reversed) std::reverse(w.begin(), w.end());
        std::rotate(w.begin(), w.begin() + static_cast<ptrdiff_t>(shift), w.end());
        graphics::ClearDevice();
        graphics::DrawFillPoly(Count(w), w.data());
        EXPECT_TRUE(reference::SameFrame(graphics::Buf, *original)) << AsCode(w);
      }
    }
  }
}

TEST_F(Fill, TheOutlineAddsTheTopRowAndTheRightHandRuns) {
  // The square's outline covers its top row; all else is fill.
  const Vertices square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  graphics::DrawFillPoly(Count(square), square.data());
  for (int32_t y = 0; y <= 10; ++y) EXPECT_EQ(RunsOf(graphics::Buf, y), "0-10") << "row " << y;
  EXPECT_EQ(RunsOf(graphics::Buf, 11), "");

  // The edges to (8, 2) run 0-2, 3-6 and 7-8 along rows 0 to 2 and back; the
  // fill stops at the first pixel of each right-hand run.
  graphics::ClearDevice();
  const Vertices arrow = {{0, 0}, {8, 2}, {0, 4}};
  graphics::DrawFillPoly(Count(arrow), arrow.data());
  const char* arrow_rows[] = {"0-2", "0-6", "0-8", "0-6", "0-2", ""};
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(RunsOf(graphics::Buf, y), arrow_rows[y]) << "row " << y;

  // Vertices on one row fill nothing; the outline is the row's segment.
  graphics::ClearDevice();
  const Vertices flat = {{5, 7}, {20, 7}, {12, 7}};
  graphics::DrawFillPoly(Count(flat), flat.data());
  for (int32_t y = 0; y < graphics::kScreenHeight; ++y) EXPECT_EQ(RunsOf(graphics::Buf, y), y == 7 ? "5-20" : "");

  // With a viewport the outline is drawn through the moved copy and lands on
  // the fill: the whole square and nothing else.
  graphics::ClearDevice();
  graphics::SetViewport(100, 100, 300, 300);
  const Vertices inner = {{150, 150}, {200, 150}, {200, 200}, {150, 200}};
  graphics::DrawFillPoly(Count(inner), inner.data());
  for (int32_t y = 0; y < graphics::kScreenHeight; ++y) {
    EXPECT_EQ(RunsOf(graphics::Buf, y), y >= 150 && y <= 200 ? "150-200" : "") << "row " << y;
  }
}

TEST_F(Fill, TheWholePictureIsTheFillAndTheOutlineThroughDrawPoly) {
  for (const SpanCase& c : WorkedCases()) {
    SCOPED_TRACE(c.name);
    graphics::ResetDefaults();
    graphics::SetViewport(3, 2, 639, 479);
    graphics::DrawFillPoly(Count(c.v), c.v.data());
    const auto actual = Snapshot();
    graphics::ClearDevice();
    ReferenceFill(c.v);
    Vertices moved;
    for (const tPoint p : c.v) moved.push_back({static_cast<int16_t>(p.x - 3), static_cast<int16_t>(p.y - 2)});
    graphics::DrawPoly(static_cast<int32_t>(moved.size()), moved.data());
    EXPECT_TRUE(reference::SameFrame(*actual, graphics::Buf));
  }
}

// Far off the screen, a vertex moved by the viewport origin no longer fits 16
// bits; the outline must still run along the edges, not wrap to the far side.
TEST_F(Fill, TheOutlineOfFarVerticesDoesNotWrapAround) {
  const Vertices v = {{-32700, 100}, {300, 60}, {300, 300}};
  graphics::SetViewport(100, 50, 639, 479);
  graphics::DrawFillPoly(Count(v), v.data());
  const auto actual = Snapshot();
  graphics::ClearDevice();
  ReferenceFill(v);
  for (size_t i = 0; i < v.size(); ++i) {
    const tPoint a = v[i], b = v[(i + 1) % v.size()];
    graphics::Line(a.x - 100, a.y - 50, b.x - 100, b.y - 50);
  }
  EXPECT_TRUE(reference::SameFrame(*actual, graphics::Buf));
  // The long top edge reaches row 60 at x = -112 (40 rows over 33000
  // columns); the viewport keeps 100 to 300 of it.
  EXPECT_EQ(RunsOf(*actual, 60), "100-300");
}

TEST_F(Fill, FewerThanThreeVerticesDrawNothing) {
  const Vertices v = {{10, 10}, {50, 40}, {5, 60}};
  for (const int16_t n : {int16_t{2}, int16_t{1}, int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    graphics::DrawFillPoly(n, v.data());
    graphics::DrawFillPoly(n, std::span<const tPoint>(v));
  }
  EXPECT_EQ(reference::PixelsNot(0), 0u);
}

TEST_F(Fill, TheSpanFormUsesOnlyTheVerticesThatExist) {
  const Vertices v = {{10, 10}, {50, 40}, {5, 60}, {30, 70}};
  graphics::DrawFillPoly(3, v.data());
  const auto three = Snapshot();
  graphics::ClearDevice();
  graphics::DrawFillPoly(3, std::span<const tPoint>(v));
  EXPECT_TRUE(*three == graphics::Buf);

  graphics::ClearDevice();
  graphics::DrawFillPoly(4, v.data());
  const auto four = Snapshot();
  graphics::ClearDevice();
  graphics::DrawFillPoly(1000, std::span<const tPoint>(v));
  EXPECT_TRUE(*four == graphics::Buf);
  EXPECT_FALSE(*three == *four);
}

// ---- The closed form that fills crowded rows and rows of polygons off the screen.

TEST(EdgeCrossing, GivesTheWorkedValuesWhicheverEndComesFirst) {
  struct Row {
    tPoint a, b;
    int32_t y, x;
  };
  const Row rows[] = {
      {{0, 0}, {10, 3}, 1, 2}, {{0, 0}, {10, 3}, 2, 6}, {{0, 0}, {10, 3}, 3, 9},
      {{0, 3}, {10, 0}, 3, 0}, {{0, 3}, {10, 0}, 2, 2}, {{0, 3}, {10, 0}, 1, 6},
      {{0, 0}, {4, 4}, 1, 1},  {{0, 0}, {4, 4}, 2, 2},  {{0, 0}, {4, 4}, 4, 4},
      {{0, 0}, {3, 2}, 1, 1},  {{0, 0}, {3, 2}, 2, 3},  {{140, 100}, {100, 140}, 121, 119},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(graphics::detail::EdgeCrossing(r.a.x, r.a.y, r.b.x, r.b.y, r.y), r.x) << r.y;
    EXPECT_EQ(graphics::detail::EdgeCrossing(r.b.x, r.b.y, r.a.x, r.a.y, r.y), r.x) << r.y;
  }
}

// Every edge from (7, 9) of up to 24 pixels each way but level ones.
std::vector<std::pair<tPoint, tPoint>> ShortEdges() {
  std::vector<std::pair<tPoint, tPoint>> edges;
  for (int16_t dx = -24; dx <= 24; ++dx) {
    for (int16_t dy = -24; dy <= 24; ++dy) {
      if (dy != 0) edges.push_back({{7, 9}, {static_cast<int16_t>(7 + dx), static_cast<int16_t>(9 + dy)}});
    }
  }
  return edges;
}

// Every row of every edge up to 24 pixels each way, and long edges across the
// whole 16-bit range, against the reference's crossings (which its own test
// checks against the line walk, pixel by pixel).
TEST(EdgeCrossing, AgreesWithTheRoundingRuleOnEveryRow) {
  std::vector<std::pair<tPoint, tPoint>> edges = ShortEdges();
  std::mt19937 rng(4);
  raster_test::UniformInt<int> any(-32768, 32767);
  for (int i = 0; i < 40; ++i) {
    edges.push_back({{static_cast<int16_t>(any(rng)), static_cast<int16_t>(any(rng))},
                     {static_cast<int16_t>(any(rng)), static_cast<int16_t>(any(rng))}});
  }
  edges.push_back({{-32768, -32768}, {32767, 32767}});
  edges.push_back({{32767, -32768}, {-32768, -32767}});
  for (const auto& [a, b] : edges) {
    for (int32_t y = std::min(a.y, b.y) + 1; y <= std::max(a.y, b.y); ++y) {
      ASSERT_EQ(graphics::detail::EdgeCrossing(a.x, a.y, b.x, b.y, y), reference::Crossing(a, b, y))
          << "edge {" << a.x << ", " << a.y << "}-{" << b.x << ", " << b.y << "} row " << y;
    }
  }
}

// The fill steps each edge from its first row on the screen down to its last,
// at most 480 rows, by one fixed-point addition a row: from the upper end or
// from far above the screen, every row's crossing is the closed form's, and
// the row the steps leave out is the left end of a shallow edge climbing to
// it.
TEST(EdgeWalk, StepsThroughTheClosedFormsCrossingsRowByRow) {
  std::vector<std::pair<tPoint, tPoint>> edges = ShortEdges();
  std::mt19937 rng(5);
  raster_test::UniformInt<int> any(-32768, 32767), screen_x(-700, 1340), row(0, 479);
  for (int i = 0; i < 300; ++i) {
    const bool long_edge = i % 3 == 0;
    edges.push_back({{static_cast<int16_t>(long_edge ? any(rng) : screen_x(rng)), static_cast<int16_t>(any(rng))},
                     {static_cast<int16_t>(long_edge ? any(rng) : screen_x(rng)), static_cast<int16_t>(row(rng))}});
  }
  edges.push_back({{-32768, -32768}, {32767, 479}});
  edges.push_back({{32767, -32768}, {-32768, 479}});
  edges.push_back({{-32768, 479}, {32767, -32768}});
  for (const auto& [a, b] : edges) {
    if (a.y == b.y) continue;
    const int32_t upper = std::min(a.y, b.y), lower = std::max(a.y, b.y);
    for (const int32_t start : {upper + 1, std::max(upper + 1, 0), std::max(upper + 1, lower - 479)}) {
      graphics::detail::EdgeWalk w = graphics::detail::StartEdgeWalk(a.x, a.y, b.x, b.y, start);
      const tPoint left = a.x < b.x ? a : b;
      const bool climbs = std::abs(a.x - b.x) > std::abs(a.y - b.y) && left.y == lower;
      ASSERT_EQ(w.last_row, climbs && start < lower ? lower - 1 : lower);
      for (int32_t y = start; y <= std::min(w.last_row, start + 479); ++y, w.Step()) {
        ASSERT_EQ(w.x(), reference::Crossing(a, b, y))
            << "edge {" << a.x << ", " << a.y << "}-{" << b.x << ", " << b.y << "} from row " << start << ", row " << y;
      }
      if (climbs) {
        ASSERT_EQ(reference::Crossing(a, b, lower), left.x);
      }
    }
  }
}

// ---- Beyond the limits.

// 1000 vertices whose row 200 is crossed 600 times: a zigzag of 598 edges,
// then down, along row 400 and back up to the start.
graphics::tPoly CrowdedPolygon() {
  graphics::tPoly p{};
  size_t k = 0;
  for (int16_t i = 0; i <= 598; ++i) p[k++] = {i, static_cast<int16_t>(i % 2 == 0 ? 100 : 300)};
  p[k++] = {620, 400};
  for (int16_t x = 619; k < p.size(); --x) p[k++] = {x, 400};
  return p;
}

TEST_F(Fill, ARowCrossedSixHundredTimesIsFilledEvenOdd) {
  const graphics::tPoly p = CrowdedPolygon();
  ASSERT_EQ(p[999].x, 220);
  HideOutline();
  graphics::DrawFillPoly(1000, p.data());
  // Zigzag edges give row 200 the values 0, 2, 2, 4, 4, ..., 596, 596, 598
  // (halfway down, so each rounds to its upper end's column); the edge down
  // from (598, 100) gives 605 and the closing edge from (0, 100) gives 73.
  // Pairs: 0-2, 2-4, ..., 70-72, 72-73, then 74-74, ..., 596-596, 598-605;
  // the single pixel 74 joins the run before it.
  std::string expected = "0-74";
  for (int x = 76; x <= 596; x += 2) expected += " " + std::to_string(x) + "-" + std::to_string(x);
  expected += " 598-605";
  EXPECT_EQ(RunsOf(graphics::Buf, 200), expected);
  EXPECT_TRUE(SpansMatchReference(Vertices(p.begin(), p.end())));
}

TEST_F(Fill, VerticesOffTheScreenFillOnlyTheSpansOnIt) {
  const Vertices cover = {{-10, -10}, {700, -10}, {700, 500}, {-10, 500}};
  graphics::DrawFillPoly(Count(cover), cover.data());
  for (const auto& row : graphics::Buf) {
    ASSERT_TRUE(std::all_of(row.begin(), row.end(), [](auto c) { return c == graphics::CC; }));
  }
  const Vertices cases[] = {
      {{-32768, 240}, {32767, 0}, {100, 479}},
      {{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}},
      {{320, -32768}, {-32768, 32767}, {32767, 32767}, {320, 600}, {300, -5}},
      {{-5, -5}, {650, 240}, {-5, 485}, {320, 240}},
  };
  for (const Vertices& v : cases) EXPECT_TRUE(SpansMatchReference(v));
}

// 32767 vertices over a band of rows at the top, some off the screen: each of
// rows 0 to 30 is crossed by thousands of edges.
TEST_F(Fill, TheLargestCountFillsEvenOddFromAllItsCrossings) {
  std::mt19937 rng(32767);
  raster_test::UniformInt<int> x(-60, 700), y(-10, 30);
  Vertices v(32767);
  for (tPoint& p : v) p = {static_cast<int16_t>(x(rng)), static_cast<int16_t>(y(rng))};
  EXPECT_TRUE(SpansMatchReference(v));
}

// ---- Random polygons.

Vertices RandomPolygon(std::mt19937& rng, int max_n, int x0, int y0, int x1, int y1) {
  const int n = raster_test::UniformInt<int>(3, max_n)(rng);
  raster_test::UniformInt<int> x(x0, x1), y(y0, y1);
  Vertices v;
  for (int i = 0; i < n; ++i) v.push_back({static_cast<int16_t>(x(rng)), static_cast<int16_t>(y(rng))});
  return v;
}

TEST_F(Fill, RandomPolygonsOnTheScreenFillEvenOddAndStayInTheirBox) {
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 300; ++trial) {
    const int w = raster_test::UniformInt<int>(1, 639)(rng);
    const int h = raster_test::UniformInt<int>(1, 479)(rng);
    const int left = raster_test::UniformInt<int>(0, 639 - w)(rng);
    const int top = raster_test::UniformInt<int>(0, 479 - h)(rng);
    const Vertices v = RandomPolygon(rng, trial % 10 == 0 ? 400 : 30, left, top, left + w, top + h);
    ASSERT_TRUE(SpansMatchReference(v)) << "trial " << trial;

    graphics::ResetDefaults();
    graphics::DrawFillPoly(Count(v), v.data());
    const auto [xmin, xmax] = std::minmax_element(v.begin(), v.end(), [](tPoint a, tPoint b) { return a.x < b.x; });
    const auto [ymin, ymax] = std::minmax_element(v.begin(), v.end(), [](tPoint a, tPoint b) { return a.y < b.y; });
    for (int32_t y = 0; y < graphics::kScreenHeight; ++y) {
      for (int32_t x = 0; x < graphics::kScreenWidth; ++x) {
        const bool in_box = x >= xmin->x && x <= xmax->x && y >= ymin->y && y <= ymax->y;
        if (!in_box) {
          ASSERT_EQ(graphics::GetPixel(x, y), 0) << AsCode(v) << " changes " << x << ", " << y;
        }
      }
    }
  }
}

// A polygon wholly inside the viewport takes a shorter way to its outline
// (a steep edge's line lies on the fill's crossings but for its upper end):
// fill and outline together must still be the reference's picture, in
// viewports on the screen and reaching off it.
TEST_F(Fill, PolygonsInsideTheViewportGiveTheReferencePictureWholly) {
  std::mt19937 rng(20240612);
  static reference::Graphics expected;
  for (int trial = 0; trial < 300; ++trial) {
    int x1 = raster_test::UniformInt<int>(-100, 600)(rng), y1 = raster_test::UniformInt<int>(-100, 440)(rng);
    int x2 = x1 + raster_test::UniformInt<int>(0, 400)(rng), y2 = y1 + raster_test::UniformInt<int>(0, 300)(rng);
    if (trial % 5 == 0) x1 = 0, y1 = 0, x2 = 639, y2 = 479;
    const Vertices v = RandomPolygon(rng, trial % 10 == 0 ? 300 : 12, x1, y1, x2, y2);
    graphics::ResetDefaults();
    graphics::SetViewport(x1, y1, x2, y2);
    graphics::DrawFillPoly(Count(v), v.data());
    expected.ResetDefaults();
    expected.left = static_cast<int16_t>(x1), expected.top = static_cast<int16_t>(y1);
    expected.right = static_cast<int16_t>(x2), expected.bottom = static_cast<int16_t>(y2);
    expected.DrawFillPoly(Count(v), v);
    ASSERT_TRUE(reference::SameFrame(graphics::Buf, expected.buf))
        << AsCode(v) << " in " << x1 << ", " << y1 << ", " << x2 << ", " << y2;
  }
}

TEST_F(Fill, RandomPolygonsReachingOffTheScreenFillItsPartEvenOdd) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 150; ++trial) {
    const Vertices v = trial % 5 == 0 ? RandomPolygon(rng, 300, -300, -200, 940, 680)
                                      : RandomPolygon(rng, 12, -4000, -3000, 4640, 3480);
    ASSERT_TRUE(SpansMatchReference(v)) << "trial " << trial;
  }
}

}  // namespace
