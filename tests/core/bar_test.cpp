// Bar and DrawBar: the rectangle's pixels with both corners in either order,
// cut at the screen and clipped at viewports on and off it, against the
// reference's pixel-by-pixel rectangle.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include <raster/core.h>
#include "reference/frame.h"
#include "shapes_test_support.h"
#include "uniform_int.h"

namespace {

namespace g = graphics;
using shapes_test::Call;
using shapes_test::kUntouched;

using BarTest = shapes_test::ShapesTest;

TEST_F(BarTest, DrawBarFillsTheRectangleBothCornersIncludedInEitherOrder) {
  struct Case {
    int32_t x1, y1, x2, y2;
    // Pixels left after the cut at the 640x480 screen, both corners counted: 10 to 30 by 20 to 25
    // gives 21 * 6.
    size_t pixels;
  };
  // A corner at x = 640 or y = 480 is the first position off the screen, so those bars draw
  // nothing, while 630 to 700 by 470 to 500 keeps 10 * 10 pixels.
  const std::vector<Case> cases = {
      {10, 20, 30, 25, 21 * 6},  {30, 25, 10, 20, 21 * 6},  {30, 20, 10, 25, 21 * 6},
      {5, 5, 5, 5, 1},           {0, 7, 639, 7, 640},       {3, 0, 3, 479, 480},
      {0, 0, 639, 479, 307200},  {-5, 10, 700, 20, 640 * 11},  // whole rows, one block
      {-100, -100, 10, 10, 121}, {630, 470, 700, 500, 100}, {640, 0, 700, 10, 0},
      {0, 480, 10, 480, 0},      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 307200},
  };
  for (const Case& c : cases) {
    reference::FillFrame(kUntouched);
    Reference().DrawBar(c.x1, c.y1, c.x2, c.y2);
    g::DrawBar(c.x1, c.y1, c.x2, c.y2);
    // The count is written by hand, so a mistake the reference shares with DrawBar still shows.
    EXPECT_EQ(reference::PixelsNot(kUntouched), c.pixels) << Call("DrawBar", c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(AsReference()) << Call("DrawBar", c.x1, c.y1, c.x2, c.y2);
  }
}

TEST_F(BarTest, BarTakesViewportCoordinatesAndClipsToTheViewportOnTheScreen) {
  struct Viewport {
    int32_t left, top, right, bottom;
  };
  // The last viewport's 65546 and -65136 have the low 16 bits of 10 and 400: inverted as 32-bit
  // values, ordinary if cut to 16 bits.
  const std::vector<Viewport> viewports = {
      {100, 50, 299, 149}, {0, 0, 639, 479}, {-50, -20, 100, 60}, {600, 400, 900, 700}, {300, 200, 100, 400},
      {5, 5, 5, 5},        {65536 + 10, 20, 600, -65536 + 400},
  };
  // In the first viewport {190, 90, 250, 200} starts at (290, 140) on the screen and keeps 10 * 10
  // pixels; INT32_MAX plus a positive left edge does not fit 32 bits.
  const std::vector<std::array<int32_t, 4>> bars = {
      {0, 0, 10, 10}, {-30, -30, 30, 30}, {190, 90, 250, 200}, {-1000, 5, 1000, 5}, {INT32_MAX, 0, INT32_MIN, 3},
  };
  for (const Viewport& v : viewports)
    for (const auto& [x1, y1, x2, y2] : bars) {
      reference::FillFrame(kUntouched);
      g::SetViewport(v.left, v.top, v.right, v.bottom);
      Reference().Bar(x1, y1, x2, y2);
      g::Bar(x1, y1, x2, y2);
      EXPECT_TRUE(AsReference()) << Call("SetViewport", v.left, v.top, v.right, v.bottom) << " "
                                 << Call("Bar", x1, y1, x2, y2);
    }
}

TEST_F(BarTest, RandomBarsAgreeWithTheReference) {
  std::mt19937 random(5);
  raster_test::UniformInt<int32_t> coordinate(-100, 740);
  for (int k = 0; k < 300; ++k) {
    // Separate declarators are evaluated in order, so the fixed seed gives the same bars on every
    // run.
    const int32_t x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    g::CC = static_cast<g::tColor>(random());
    Reference().DrawBar(x1, y1, x2, y2);
    g::DrawBar(x1, y1, x2, y2);
    // The frame is not refilled between bars, so a difference would persist into later rounds;
    // ASSERT stops at the bar that caused it.
    ASSERT_TRUE(AsReference()) << Call("DrawBar", x1, y1, x2, y2);
  }
}

}  // namespace
