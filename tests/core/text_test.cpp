// The text cursor, the text colours and the writers, against the reference's
// cell painter and its made-up font, whose glyphs tell every code apart
// (reference/text.h).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <raster/core.h>
#include "reference/fixture.h"
#include "reference/frame.h"
#include "reference/text.h"

namespace g = graphics;

namespace {

constexpr g::tColor kUntouched = 0x1234;  // what Buf holds before each test

// The code that the cell at text column x, row y shows in the text colours,
// or -1 when it shows none exactly: its top row, read as a made-up glyph's
// row 0, names the code, and the whole cell must be that glyph.
int CellCode(int x, int y) {
  const int x0 = 8 * (x - 1), y0 = 16 * (y - 1);
  size_t code = 0;
  for (int k = 0; k < 8; ++k)
    code = code * 2 + (g::Buf[static_cast<size_t>(y0)][static_cast<size_t>(x0 + k)] == g::ColorText ? 1 : 0);
  return reference::CellShows(g::Buf, x0, y0, g::TextMassiv[code], g::ColorText, g::ColorBgText)
             ? static_cast<int>(code)
             : -1;
}

// The codes of count cells read in writing order from (x, y), as text; a cell
// that shows no glyph reads as "<?>".
std::string CellsFrom(int x, int y, int count) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    const int code = CellCode(x, y);
    text += code < 0 ? std::string("<?>") : std::string(1, static_cast<char>(code));
    if (++x > 80) {
      x = 1;
      if (++y > 30) y = 1;
    }
  }
  return text;
}

class Text : public reference::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    reference::FillFrame(kUntouched);
  }
};

}  // namespace

TEST_F(Text, PutCharPaintsTheCellAtTheCursorAndNothingElse) {
  struct Case {
    int column, row;  // the cursor
    int x0, y0;       // the cell's top-left pixel
  };
  for (const Case& c : {Case{1, 1, 0, 0}, Case{80, 30, 632, 464}, Case{2, 3, 8, 32}}) {
    reference::FillFrame(kUntouched);
    g::tBuf expected = g::Buf;
    reference::PaintCell(expected, c.x0, c.y0, g::TextMassiv['A'], 0xFFC0, 0x0000);
    g::GotoXY(c.column, c.row);
    g::PutChar('A');
    EXPECT_TRUE(reference::SameFrame(g::Buf, expected)) << "cell " << c.column << ", " << c.row;
    EXPECT_EQ(g::WhereX, c.column);
    EXPECT_EQ(g::WhereY, c.row);
  }
}

TEST_F(Text, RowBytes80hAnd01hLightTheEdgePixelsAndAnEmptyGlyphIsAllBackground) {
  g::TextMassiv[1] = {0x80, 0x01};  // the other fourteen rows are 0
  g::TextMassiv[2] = {};
  g::TextColor(31, 0, 0);
  g::TextBackground(0, 0, 31);
  g::GotoXY(1, 1);
  g::PutChar('\x01');
  g::GotoXY(2, 1);
  g::PutChar('\x02');
  EXPECT_EQ(g::Buf[0][0], 0xF800);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(g::Buf[0][static_cast<size_t>(x)], 0x001F) << x;
  for (int x = 0; x < 7; ++x) EXPECT_EQ(g::Buf[1][static_cast<size_t>(x)], 0x001F) << x;
  EXPECT_EQ(g::Buf[1][7], 0xF800);
  for (int y = 2; y < 16; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(g::Buf[static_cast<size_t>(y)][static_cast<size_t>(x)], 0x001F);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(g::Buf[static_cast<size_t>(y)][static_cast<size_t>(x)], 0x001F);
  EXPECT_EQ(g::Buf[0][16], kUntouched);
  EXPECT_EQ(g::Buf[16][0], kUntouched);
}

TEST_F(Text, EveryCodeIsAGlyphControlCharactersIncluded) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  g::WriteS(all);
  EXPECT_EQ(CellsFrom(1, 1, 256), all);
  // 256 cells: three full rows and 16 more.
  EXPECT_EQ(g::WhereX, 17);
  EXPECT_EQ(g::WhereY, 4);
}

TEST_F(Text, CarriageReturnAndLineFeedTakeACellEachOnTheSameRow) {
  g::GotoXY(10, 3);
  g::WriteS("A\r\nB");
  EXPECT_EQ(CellsFrom(10, 3, 4), "A\r\nB");
  EXPECT_EQ(g::WhereX, 14);
  EXPECT_EQ(g::WhereY, 3);
}

TEST_F(Text, WriteSAdvancesAndWrapsTheCursor) {
  struct Case {
    int x, y;     // start
    int length;   // of the text written
    int end_x, end_y;
  };
  const std::vector<Case> cases = {
      {1, 5, 80, 1, 6},     // a whole row, then the start of the next
      {80, 30, 1, 1, 1},    // the last cell, then the top
      {79, 30, 3, 2, 1},    // the third character lands at (1, 1)
      {1, 1, 2400, 1, 1},   // one whole screen
      {7, 12, 2500, 27, 13} // a screen and 100 cells more
  };
  for (const Case& c : cases) {
    reference::FillFrame(kUntouched);
    std::string text;
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    g::GotoXY(c.x, c.y);
    g::WriteS(text);
    EXPECT_EQ(g::WhereX, c.end_x) << c.x << "," << c.y << " +" << c.length;
    EXPECT_EQ(g::WhereY, c.end_y) << c.x << "," << c.y << " +" << c.length;
    // The last 2,400 characters are what the cells show.
    const int shown = c.length < 2400 ? c.length : 2400;
    const int skipped = c.length - shown;
    int x = c.x, y = c.y;
    for (int i = 0; i < skipped % 2400; ++i) {
      if (++x > 80) {
        x = 1;
        y = y % 30 + 1;
      }
    }
    EXPECT_EQ(CellsFrom(x, y, shown), text.substr(static_cast<size_t>(skipped)));
    EXPECT_EQ(reference::PixelsNot(kUntouched), static_cast<size_t>(shown) * 128u);
  }
}

TEST_F(Text, AnEmptyTextDrawsNothingAndLeavesTheCursor) {
  g::GotoXY(5, 7);
  g::WriteS("");
  g::WriteSF("", 0);
  EXPECT_EQ(reference::PixelsNot(kUntouched), 0u);
  EXPECT_EQ(g::WhereX, 5);
  EXPECT_EQ(g::WhereY, 7);
}

TEST_F(Text, WriteIWritesTheDecimalText) {
  struct Case {
    int32_t n;
    std::string text;
  };
  for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{-45, "-45"}, Case{1000, "1000"},
                        Case{INT32_MIN, "-2147483648"}, Case{INT32_MAX, "2147483647"}}) {
    reference::FillFrame(kUntouched);
    g::GotoXY(3, 2);
    g::WriteI(c.n);
    EXPECT_EQ(CellsFrom(3, 2, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(g::WhereX, 3 + static_cast<int>(c.text.size()));
    EXPECT_EQ(reference::PixelsNot(kUntouched), c.text.size() * 128u) << c.text;
  }
}

TEST_F(Text, FieldsAlignRightForPositiveWidthsAndLeftForNegativeOnes) {
  struct Case {
    const char* call;
    void (*write)();
    std::string cells;
  };
  const std::vector<Case> cases = {
      {"WriteIF(42, 5)", [] { g::WriteIF(42, 5); }, "   42"},
      {"WriteIF(42, -5)", [] { g::WriteIF(42, -5); }, "42   "},
      {"WriteIF(123456, 3)", [] { g::WriteIF(123456, 3); }, "123456"},
      {"WriteIF(123456, -3)", [] { g::WriteIF(123456, -3); }, "123456"},
      {"WriteIF(-7, 3)", [] { g::WriteIF(-7, 3); }, " -7"},
      {"WriteSF(abc, 0)", [] { g::WriteSF("abc", 0); }, "abc"},
      {"WriteSF(abc, 3)", [] { g::WriteSF("abc", 3); }, "abc"},
      {"WriteSF(abc, -4)", [] { g::WriteSF("abc", -4); }, "abc "},
      {"WriteSF(empty, 2)", [] { g::WriteSF("", 2); }, "  "},
      // Wider than a string of 255: the field is still filled, across rows.
      {"WriteSF(x, 300)", [] { g::WriteSF("x", 300); }, std::string(299, ' ') + "x"},
      {"WriteSF(x, -300)", [] { g::WriteSF("x", -300); }, "x" + std::string(299, ' ')},
  };
  for (const Case& c : cases) {
    reference::FillFrame(kUntouched);
    g::GotoXY(1, 2);
    c.write();
    const int length = static_cast<int>(c.cells.size());
    EXPECT_EQ(CellsFrom(1, 2, length), c.cells) << c.call;
    EXPECT_EQ(reference::PixelsNot(kUntouched), c.cells.size() * 128u) << c.call;
    EXPECT_EQ(g::WhereX, 1 + length % 80) << c.call;
    EXPECT_EQ(g::WhereY, 2 + length / 80) << c.call;
  }
}

// A field of 2^31 - 1 cells from (1, 1): 894,784 whole screens of 2,400 cells
// and 2,047 more, so the cursor ends at cell 2,047 from the top, (48, 26).
TEST_F(Text, AHugeFieldCoversTheScreenAndEndsWhereItsLengthSays) {
  g::WriteIF(7, INT32_MAX);
  EXPECT_EQ(g::WhereX, 48);
  EXPECT_EQ(g::WhereY, 26);
  std::string expected(2400, ' ');
  expected[2046] = '7';
  EXPECT_EQ(CellsFrom(1, 1, 2400), expected);

  // "7" and 2^31 - 1 spaces: 2^31 cells, 2,048 past whole screens.
  g::GotoXY(1, 1);
  g::WriteIF(7, INT32_MIN);
  EXPECT_EQ(g::WhereX, 49);
  EXPECT_EQ(g::WhereY, 26);
  EXPECT_EQ(CellsFrom(1, 1, 2400), std::string(2400, ' '));
}

TEST_F(Text, ACursorOutsideTheGridDrawsNothingAndStays) {
  struct Cursor {
    int32_t x, y;
  };
  const std::vector<Cursor> cursors = {{0, 1}, {81, 1}, {1, 0}, {1, 31}, {80, 31}, {-5, -5},
                                       {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  const std::vector<void (*)()> writes = {
      [] { g::PutChar('a'); },       [] { g::WriteS("abc"); },      [] { g::WriteI(-12); },
      [] { g::WriteSF("a", 5); },    [] { g::WriteSF("a", -5); },   [] { g::WriteIF(1, INT32_MIN); }};
  for (const Cursor& cursor : cursors)
    for (size_t w = 0; w < writes.size(); ++w) {
      g::GotoXY(cursor.x, cursor.y);
      writes[w]();
      EXPECT_EQ(g::WhereX, cursor.x) << "write " << w;
      EXPECT_EQ(g::WhereY, cursor.y) << "write " << w;
    }
  EXPECT_EQ(reference::PixelsNot(kUntouched), 0u);
}

TEST_F(Text, TextColoursPackLikeSetColorAndLeaveTheDrawingStateAlone) {
  struct Case {
    int32_t r, g, b;
    g::tColor packed;
  };
  for (const Case& c : {Case{31, 31, 31, 0xFFDF}, Case{0, 32, 0, 0x0800}, Case{31, 31, 0, 0xFFC0},
                        Case{0, 0, 32, 0x0020}, Case{32, 0, 0, 0x0000}}) {
    g::TextColor(c.r, c.g, c.b);
    g::TextBackground(c.b, c.g, c.r);
    EXPECT_EQ(g::ColorText, c.packed);
    EXPECT_EQ(g::ColorBgText, g::PackColor(c.b, c.g, c.r));
  }
  EXPECT_EQ(g::CC, 0xFFC0);
  EXPECT_EQ(g::BC, 0x0000);
}

TEST_F(Text, WritingIgnoresTheViewportAndUsesTheTextColoursOnly) {
  g::SetViewport(100, 100, 200, 200);
  g::SetColor(1, 2, 3);
  g::SetBkColor(4, 5, 6);
  g::TextColor(0, 31, 0);
  g::TextBackground(31, 0, 31);
  g::tBuf expected = g::Buf;
  reference::PaintCell(expected, 0, 0, g::TextMassiv['q'], 0x07C0, 0xF81F);
  g::WriteS("q");
  EXPECT_TRUE(reference::SameFrame(g::Buf, expected));
  EXPECT_EQ(g::CC, g::PackColor(1, 2, 3));
  EXPECT_EQ(g::BC, g::PackColor(4, 5, 6));
  EXPECT_EQ(g::XLeft, 100);
  EXPECT_EQ(g::YBottom, 200);
}
