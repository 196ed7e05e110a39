// Text in fonts of other cell heights: each glyph row at its place and no
// row past the font's height, the sizes that follow the font, fonts that
// draw nothing, and random text, fonts, places and scales against the
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using TextFontTest = shapes_test::ShapesTest;

g::tFont FontOf(int32_t height, uint8_t every_row) {
  return g::tFont{height, std::vector<uint8_t>(256 * static_cast<size_t>(std::max(height, 0)), every_row)};
}

// Row 0 of glyph c holds c and the other rows vary with the code and the
// row, so a misplaced row or glyph shows.
g::tFont MadeUpFont(int32_t height) {
  g::tFont font = FontOf(height, 0);
  for (size_t c = 0; c < 256; ++c)
    for (size_t r = 0; r < static_cast<size_t>(height); ++r)
      font.Rows[c * static_cast<size_t>(height) + r] = static_cast<uint8_t>(r == 0 ? c : (c * 7 + r * 29) ^ (r << 3));
  return font;
}

// The rectangle that the pixels not kUntouched cover, and their count.
struct Inked {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  size_t count = 0;
};
Inked InkedPixels() {
  Inked inked;
  for (int32_t y = 0; y < g::kScreenHeight; ++y)
    for (int32_t x = 0; x < g::kScreenWidth; ++x)
      if (g::GetPixel(x, y) != shapes_test::kUntouched) {
        inked = {std::min(inked.left, x), std::min(inked.top, y), std::max(inked.right, x), std::max(inked.bottom, y),
                 inked.count + 1};
      }
  return inked;
}

// A font whose every row is full draws solid cells of 8 * scale x height *
// scale: a cell one row too high or too low, or one that reads the next
// glyph's rows, shows in the rectangle.
TEST_F(TextFontTest, CellsAreEightWideAndTheFontsHeightHigh) {
  struct Case {
    int32_t height, scale;
  };
  for (const Case c : {Case{8, 1}, Case{14, 1}, Case{16, 1}, Case{1, 1}, Case{64, 1}, Case{8, 3}, Case{14, 2}}) {
    reference::FillFrame(shapes_test::kUntouched);
    g::DrawOutTextXY(20, 30, "abc", FontOf(c.height, 0xFF), c.scale);
    const Inked inked = InkedPixels();
    const auto case_name = shapes_test::Call("height, scale", c.height, c.scale);
    EXPECT_EQ(inked.count, size_t{3} * 8 * static_cast<size_t>(c.height * c.scale * c.scale)) << case_name;
    EXPECT_EQ(inked.left, 20) << case_name;
    EXPECT_EQ(inked.top, 30) << case_name;
    EXPECT_EQ(inked.right, 20 + 24 * c.scale - 1) << case_name;
    EXPECT_EQ(inked.bottom, 30 + c.height * c.scale - 1) << case_name;
    EXPECT_EQ(g::TextWidth("abc", FontOf(c.height, 0), c.scale), 24 * c.scale) << case_name;
    EXPECT_EQ(g::TextHeight("abc", FontOf(c.height, 0), c.scale), c.height * c.scale) << case_name;
  }
}

// Row r of glyph c is byte Height * c + r: an 8-row glyph's rows land in
// order, bit 7 at the left.
TEST_F(TextFontTest, GlyphRowsComeFromTheirPlaceInTheFont) {
  g::tFont font = FontOf(8, 0);
  for (size_t r = 0; r < 8; ++r) font.Rows[8 * 'B' + r] = static_cast<uint8_t>(0x80 >> r);  // a diagonal
  font.Rows[8 * 'C'] = 0x01;  // the next glyph's row 0: its rightmost pixel
  g::DrawOutTextXY(100, 50, "BC", font, 1);
  for (int32_t r = 0; r < 8; ++r) EXPECT_EQ(g::GetPixel(100 + r, 50 + r), g::ColorText) << r;
  EXPECT_EQ(g::GetPixel(100 + 8 + 7, 50), g::ColorText);
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 9u);
}

TEST_F(TextFontTest, AFontThatIsNotValidDrawsNothingAndMeasuresNothing) {
  g::tFont short_rows = FontOf(8, 0xFF);
  short_rows.Rows.resize(256 * 8 - 1);
  for (const g::tFont& font : {FontOf(0, 0xFF), FontOf(-8, 0xFF), FontOf(g::kMaxFontHeight + 1, 0xFF), short_rows}) {
    g::DrawOutTextXY(0, 0, "AB", font, 1);
    g::OutTextXY(0, 0, "AB", font, 2);
    EXPECT_FALSE(font.Valid());
    EXPECT_EQ(g::TextWidth("AB", font, 1), 0);
    EXPECT_EQ(g::TextHeight("AB", font, 1), 0);
  }
  for (const int32_t scale : {0, -1, INT32_MIN}) {
    g::DrawOutTextXY(0, 0, "AB", FontOf(8, 0xFF), scale);
    EXPECT_EQ(g::TextHeight("AB", FontOf(8, 0xFF), scale), 0);
  }
  EXPECT_EQ(g::TextHeight("", FontOf(14, 0), INT32_MAX), INT32_MAX);
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 0u);
}

// A font of 16 rows holding TextMassiv's bytes draws what the 8 x 16 calls
// draw, clipped to the same viewport.
TEST_F(TextFontTest, TheFontOfSixteenRowsDrawsAsTextMassiv) {
  reference::LoadMadeUpFont();
  g::tFont font = FontOf(16, 0);
  for (size_t c = 0; c < 256; ++c)
    for (size_t r = 0; r < 16; ++r) font.Rows[16 * c + r] = g::TextMassiv[c][r];
  g::SetViewport(30, 20, 500, 400);
  g::OutTextXY(-5, 7, "Hello, world", font, 2);
  const g::tBuf in_font = g::Buf;
  reference::FillFrame(shapes_test::kUntouched);
  g::OutTextXY(-5, 7, "Hello, world", 2);
  EXPECT_TRUE(reference::SameFrame(in_font, g::Buf));
}

TEST_F(TextFontTest, RandomTextAgreesWithTheReference) {
  std::mt19937 random(814);
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  const g::tFont fonts[] = {MadeUpFont(8), MadeUpFont(14), MadeUpFont(1), MadeUpFont(g::kMaxFontHeight)};
  for (int k = 0; k < 200; ++k) {
    std::string s(static_cast<size_t>(pick(30)), ' ');
    for (char& c : s) c = static_cast<char>(pick(256));
    const g::tFont& font = fonts[k % 4];
    const int32_t scale = pick(10) == 0 ? pick(1 << 20) : pick(6);
    if (k % 3 == 0) {
      const int32_t left = pick(700) - 30, top = pick(500) - 30;
      g::SetViewport(left, top, left + pick(400), top + pick(300));
    }
    const int32_t x = pick(900) - 300, y = pick(700) - 300;
    const bool clipped = (k / 4) % 2 == 0;
    if (clipped) {
      Reference().OutTextXY(x, y, s, font, scale);
      g::OutTextXY(x, y, s, font, scale);
    } else {
      Reference().DrawOutTextXY(x, y, s, font, scale);
      g::DrawOutTextXY(x, y, s, font, scale);
    }
    ASSERT_TRUE(AsReference()) << "text " << k << " in 8 x " << font.Height << " at " << x << ", " << y
                               << ", scale " << scale << (clipped ? ", clipped" : ", screen");
  }
}

}  // namespace
