// Vertices in place: the braced-list forms of the polygon procedures draw
// what the array forms draw, and Vertex builds a vertex from 32-bit values.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <raster/core.h>

namespace {

using graphics::tBuf;
using graphics::tPoint;

std::unique_ptr<tBuf> Drawn(const std::function<void()>& draw) {
  graphics::ResetDefaults();
  graphics::SetViewport(20, 10, 600, 400);
  draw();
  return std::make_unique<tBuf>(graphics::Buf);
}

}  // namespace

// A concave pentagon with one vertex past the viewport, so the clipped
// procedures clip: each braced list equals the same vertices in an array,
// and n below the list's length uses only the first n.
TEST(VertexLists, EachBracedListFormDrawsWhatTheArrayFormDraws) {
  constexpr std::array<tPoint, 5> kPentagon = {{{30, 20}, {200, 40}, {90, 90}, {700, 300}, {10, 250}}};
  struct Case {
    const char* name;
    std::function<void(int16_t)> from_array;
    std::function<void(int16_t)> from_list;
  };
  const std::vector<Case> cases = {
      {"DrawPoly", [&](int16_t n) { graphics::DrawPoly(n, kPentagon.data()); },
       [](int16_t n) { graphics::DrawPoly(n, {{30, 20}, {200, 40}, {90, 90}, {700, 300}, {10, 250}}); }},
      {"DrawDrawPoly", [&](int16_t n) { graphics::DrawDrawPoly(n, kPentagon.data()); },
       [](int16_t n) { graphics::DrawDrawPoly(n, {{30, 20}, {200, 40}, {90, 90}, {700, 300}, {10, 250}}); }},
      {"DrawFillPoly", [&](int16_t n) { graphics::DrawFillPoly(n, kPentagon.data()); },
       [](int16_t n) { graphics::DrawFillPoly(n, {{30, 20}, {200, 40}, {90, 90}, {700, 300}, {10, 250}}); }},
      {"FillPoly", [&](int16_t n) { graphics::FillPoly(n, kPentagon.data()); },
       [](int16_t n) { graphics::FillPoly(n, {{30, 20}, {200, 40}, {90, 90}, {700, 300}, {10, 250}}); }},
  };
  const std::unique_ptr<tBuf> blank = Drawn([] {});
  for (const Case& c : cases)
    for (const int16_t n : {int16_t{5}, int16_t{4}}) {
      const std::unique_ptr<tBuf> expected = Drawn([&] { c.from_array(n); });
      ASSERT_NE(*expected, *blank) << c.name << ": the case draws something";
      EXPECT_EQ(*Drawn([&] { c.from_list(n); }), *expected) << c.name << ", n = " << n;
    }
}

// A list shorter than n draws only the vertices it has, as the span form does.
TEST(VertexLists, AListShorterThanNUsesOnlyItsOwnVertices) {
  const std::array<tPoint, 3> triangle = {{{30, 20}, {200, 40}, {90, 90}}};
  const std::unique_ptr<tBuf> expected = Drawn([&] { graphics::FillPoly(3, triangle.data()); });
  EXPECT_EQ(*Drawn([] { graphics::FillPoly(900, {{30, 20}, {200, 40}, {90, 90}}); }), *expected);
}

TEST(VertexLists, VertexClampsEachCoordinateTo16Bits) {
  struct Case {
    int32_t x, y;
    int16_t cut_x, cut_y;
  };
  const Case cases[] = {{0, 0, 0, 0},
                        {639, 479, 639, 479},
                        {-5, 70000, -5, 32767},
                        {32767, -32768, 32767, -32768},
                        {32768, -32769, 32767, -32768},
                        {INT32_MIN, INT32_MAX, -32768, 32767}};
  for (const Case& c : cases) {
    const tPoint v = graphics::Vertex(c.x, c.y);
    EXPECT_EQ(v.x, c.cut_x) << "Vertex(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(v.y, c.cut_y) << "Vertex(" << c.x << ", " << c.y << ")";
  }
  static_assert(graphics::Vertex(100000, -7).x == 32767, "usable in constant expressions");
}
