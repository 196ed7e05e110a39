// Text at whole-number scales: each glyph pixel a square, scale 1 the same
// as OutTextXY, sizes that follow the scale, scales that draw nothing, and
// random text, places and scales against the reference.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using TextScaledTest = shapes_test::ShapesTest;

TEST_F(TextScaledTest, EachGlyphPixelBecomesASquare) {
  g::TextMassiv['A'] = {};
  g::TextMassiv['A'][0] = 0xA0;  // bits 7 and 5: columns 0 and 2
  g::TextMassiv['A'][1] = 0x01;  // bit 0: column 7
  g::DrawOutTextXY(10, 20, "A", 3);
  size_t wrong = 0;
  // Glyph cells are 8 x 16, so at scale 3 the scan covers 24 x 48 pixels; dividing an offset by 3
  // gives the glyph pixel, e.g. px = 17 is (17 - 10) / 3 = column 2.
  for (int32_t py = 20; py < 20 + 48; ++py)
    for (int32_t px = 10; px < 10 + 24; ++px) {
      const int32_t row = (py - 20) / 3, column = (px - 10) / 3;
      const bool set = (row == 0 && (column == 0 || column == 2)) || (row == 1 && column == 7);
      wrong += (g::GetPixel(px, py) == g::ColorText) != set ? 1u : 0u;
    }
  EXPECT_EQ(wrong, 0u);
  // Three set bits make 3 x 3 squares, 27 pixels in all; counting over the whole frame also
  // catches ink outside the cell, which the scan above cannot see.
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 3u * 9u);
}

TEST_F(TextScaledTest, ScaleOneDrawsWhatOutTextXYDraws) {
  std::mt19937 random(1);
  for (auto& glyph : g::TextMassiv)
    for (uint8_t& row : glyph) row = static_cast<uint8_t>(random());
  // The text starts left of the viewport's left edge, so clipping is compared too.
  g::SetViewport(30, 20, 500, 400);
  g::OutTextXY(-5, 7, "Hello, world", 1);
  // Copied before the refill below, which overwrites Buf.
  const g::tBuf scaled = g::Buf;
  reference::FillFrame(shapes_test::kUntouched);
  g::OutTextXY(-5, 7, "Hello, world");
  EXPECT_TRUE(reference::SameFrame(scaled, g::Buf));
}

TEST_F(TextScaledTest, SizesFollowTheScaleAndScalesBelowOneDrawNothing) {
  EXPECT_EQ(g::TextWidth("four", 3), 96);
  EXPECT_EQ(g::TextHeight("four", 3), 48);
  EXPECT_EQ(g::TextWidth("four", 1), g::TextWidth("four"));
  // 1000 * 8 * 2^20 is 8,388,608,000, past int32_t, so the width must saturate.
  EXPECT_EQ(g::TextWidth(std::string(1000, 'x'), 1 << 20), INT32_MAX);
  for (const int32_t scale : {0, -1, INT32_MIN}) {
    g::DrawOutTextXY(0, 0, "AB", scale);
    g::OutTextXY(0, 0, "AB", scale);
    EXPECT_EQ(g::TextWidth("AB", scale), 0);
    EXPECT_EQ(g::TextHeight("AB", scale), 0);
  }
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 0u);
}

TEST_F(TextScaledTest, RandomTextAgreesWithTheReference) {
  std::mt19937 random(16);
  // Gives 0 to n - 1; n must be positive, as 0 would divide by zero.
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  for (auto& glyph : g::TextMassiv)
    for (uint8_t& row : glyph) row = static_cast<uint8_t>(random());
  for (int k = 0; k < 150; ++k) {
    std::string s(static_cast<size_t>(pick(30)), ' ');
    for (char& c : s) c = static_cast<char>(pick(256));
    // About one scale in ten may reach 2^20 - 1; the rest are 0 to 11, so the scale that draws
    // nothing comes up too.
    const int32_t scale = pick(10) == 0 ? pick(1 << 20) : pick(12);
    // The corners are picked independently, so right may fall left of left, or bottom above top.
    if (k % 2 == 0) g::SetViewport(pick(700) - 30, pick(500) - 30, pick(700) - 30, pick(500) - 30);
    const int32_t x = pick(1200) - 500, y = pick(900) - 400;
    Reference().OutTextXY(x, y, s, scale);
    g::OutTextXY(x, y, s, scale);
    ASSERT_TRUE(AsReference()) << "text " << k << " at " << x << ", " << y << ", scale " << scale;
  }
}

}  // namespace
