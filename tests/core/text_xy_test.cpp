// OutTextXY and DrawOutTextXY: only the glyphs' set bits drawn, at any pixel,
// cells cut anywhere by the screen and the viewport, long strings mostly off
// it; and TextWidth and TextHeight. The made-up font tells every code and row
// apart (reference/text.h).
#include <gtest/gtest.h>
#include <bit>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <raster/core.h>
#include "reference/frame.h"
#include "shapes_test_support.h"
#include "untouched_pages.h"

namespace {

namespace g = graphics;
using shapes_test::Call;
using shapes_test::kUntouched;

using OutTextXYTest = shapes_test::ShapesTest;

// The cast to unsigned char keeps codes above 127, such as \xff, from becoming negative indexes
// where char is signed. The sum equals the number of pixels drawn only while each cell lies wholly
// on the screen.
size_t SetBits(std::string_view s) {
  size_t bits = 0;
  for (const char c : s)
    for (const uint8_t row : g::TextMassiv[static_cast<unsigned char>(c)])
      bits += static_cast<size_t>(std::popcount(row));
  return bits;
}

TEST_F(OutTextXYTest, DrawsOnlyTheSetBitsInTheTextColourAndLeavesTheGridAlone) {
  // A cursor position and a background colour of its own, so that a moved cursor or a painted cell
  // background shows up in the checks below.
  g::GotoXY(7, 9);
  g::TextBackground(0, 31, 0);
  const std::string text = "Ag\x01\xff";
  g::DrawOutTextXY(13, 7, text);
  // The count covers the whole frame, so together with the loop over the cells it shows that
  // nothing outside them was drawn.
  EXPECT_EQ(reference::PixelsNot(kUntouched), SetBits(text));
  for (size_t k = 0; k < text.size(); ++k)
    for (size_t row = 0; row < 16; ++row)
      for (size_t column = 0; column < 8; ++column) {
        // Bit 7 of a row is its leftmost pixel: column 0 shifts by 7, column 7 by 0.
        const bool set = (g::TextMassiv[static_cast<unsigned char>(text[k])][row] >> (7 - column)) & 1;
        EXPECT_EQ(g::Buf[7 + row][13 + 8 * k + column], set ? g::ColorText : kUntouched)
            << "character " << k << ", row " << row << ", column " << column;
      }
  EXPECT_EQ(g::WhereX, 7);
  EXPECT_EQ(g::WhereY, 9);
}

TEST_F(OutTextXYTest, CellsAreCutAnywhereByTheScreen) {
  struct Case {
    int32_t x, y;
    std::string text;
  };
  // Cells are 8 x 16, so y = -16 ends a cell at row -1 and y = -15 leaves its last row on row 0.
  // At x = 636 only four columns of the "x" fit. With INT32_MAX, adding a cell's offset to x would
  // overflow 32 bits.
  const std::vector<Case> cases = {
      {-3, -5, "cut left and top"}, {600, 470, "cut right and bottom"}, {-8, 0, "first cell wholly off"},
      {-9, 100, "first cell one column in"}, {636, 0, "xy"},          {640, 0, "nothing"},
      {0, 480, "nothing"},          {0, -16, "nothing"},             {0, -15, "one row"},
      {INT32_MIN, 0, "far left"},   {INT32_MAX, 0, "far right"},     {5, 5, ""},
  };
  for (const Case& c : cases) {
    reference::FillFrame(kUntouched);
    Reference().DrawOutTextXY(c.x, c.y, c.text);
    g::DrawOutTextXY(c.x, c.y, c.text);
    EXPECT_TRUE(AsReference()) << Call("DrawOutTextXY", c.x, c.y, c.text);
  }
}

TEST_F(OutTextXYTest, OutTextXYTakesViewportCoordinatesAndClipsToTheViewport) {
  struct Viewport {
    int32_t left, top, right, bottom;
  };
  // The fifth has its left edge past its right one. The last has edges beyond 16 bits: kept to
  // their low 16 bits, 65546 and -65136 would turn into 10 and 400, an ordinary viewport.
  const std::vector<Viewport> viewports = {
      {100, 50, 299, 149}, {103, 51, 110, 60}, {-50, -20, 100, 60}, {600, 400, 900, 700}, {300, 200, 100, 400},
      {65536 + 10, 20, 600, -65536 + 400},
  };
  // The string is 31 characters, 248 pixels, so from x = -1000 it ends 752 pixels left of the
  // viewport's edge.
  const std::vector<std::pair<int32_t, int32_t>> places = {{0, 0}, {-5, -3}, {190, 140}, {3, 1}, {-1000, 20}};
  for (const Viewport& v : viewports)
    for (const auto& [x, y] : places) {
      reference::FillFrame(kUntouched);
      g::SetViewport(v.left, v.top, v.right, v.bottom);
      Reference().OutTextXY(x, y, "Viewport text, cut at its edges");
      g::OutTextXY(x, y, "Viewport text, cut at its edges");
      EXPECT_TRUE(AsReference()) << Call("SetViewport", v.left, v.top, v.right, v.bottom) << " "
                                 << Call("OutTextXY", x, y);
    }
}

TEST_F(OutTextXYTest, ALongStringFarOffTheScreenDrawsItsVisibleCells) {
  std::string text(100000, ' ');
  std::mt19937 random(9);
  for (char& c : text) c = static_cast<char>(random());
  // The text is 800000 pixels wide. At -798997 the first visible cell is character 99874, starting
  // at x = -5, and the text still runs past the right edge.
  for (const int32_t x : {-400000, -799000 + 3, -300, 5}) {
    reference::FillFrame(kUntouched);
    Reference().DrawOutTextXY(x, 200, text);
    g::DrawOutTextXY(x, 200, text);
    EXPECT_TRUE(AsReference()) << "at " << x;
  }
}

TEST_F(OutTextXYTest, RandomTextAgreesWithTheReference) {
  std::mt19937 random(21);
  const auto coordinate = [&random] { return static_cast<int32_t>(random() % 800) - 80; };
  for (int k = 0; k < 200; ++k) {
    std::string text(random() % 90, ' ');
    for (char& c : text) c = static_cast<char>(random());
    g::ColorText = static_cast<g::tColor>(random());
    // Odd rounds keep the viewport of the round before. The corners are not sorted, so reversed
    // viewports occur too.
    if (k % 2 == 0) g::SetViewport(coordinate(), coordinate(), coordinate(), coordinate());
    const int32_t x = coordinate(), y = coordinate();
    Reference().OutTextXY(x, y, text);
    g::OutTextXY(x, y, text);
    ASSERT_TRUE(AsReference()) << Call("SetViewport", g::XLeft, g::YTop, g::XRight, g::YBottom) << " "
                               << Call("OutTextXY", x, y) << " of " << text.size() << " characters";
  }
}

TEST(TextSize, EightPixelsACharacterAndOneCellHigh) {
  EXPECT_EQ(g::TextWidth(""), 0);
  EXPECT_EQ(g::TextWidth("A"), 8);
  EXPECT_EQ(g::TextWidth(std::string(80, 'x')), 640);
  // The longest strings, over pages that are mapped but never touched.
  const size_t longest = size_t{INT32_MAX} / 8 + 1;
  const UntouchedPages pages(longest);
  ASSERT_NE(pages.data(), nullptr);
  // The length is given explicitly because the pages read as zero bytes, where a search for a
  // terminator would stop at once.
  const std::string_view huge(pages.data(), longest);
  // One character fewer gives 2147483640, the largest multiple of 8 that fits; the full length is
  // held at INT32_MAX instead of wrapping.
  EXPECT_EQ(g::TextWidth(huge.substr(1)), INT32_MAX / 8 * 8);
  EXPECT_EQ(g::TextWidth(huge), INT32_MAX);
  EXPECT_EQ(g::TextHeight(""), 16);
  EXPECT_EQ(g::TextHeight("tall"), 16);
  static_assert(g::TextWidth("abc") == 24 && g::TextHeight("abc") == 16);
}

}  // namespace
