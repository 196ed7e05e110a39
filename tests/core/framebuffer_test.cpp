// Start-up values, colour packing, pixels, spans and ClearDevice.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include <raster/core.h>
#include "reference/fixture.h"
#include "reference/frame.h"

namespace g = graphics;

namespace {

using FrameBuffer = reference::DrawingTest;

}  // namespace

// The globals carry their start-up values before anything runs.
TEST(StartUp, GlobalsHoldTheirInitialValuesWithoutAnyCall) {
  // This is a plain TEST with no fixture to reset state, so these checks hold only if nothing
  // earlier in the same process has changed the globals. 0xFFC0 is red 31 and green 31 with no
  // blue: 31 * 2048 + 31 * 64 = 65472.
  EXPECT_EQ(g::CC, 0xFFC0);
  EXPECT_EQ(g::BC, 0x0000);
  EXPECT_EQ(g::XLeft, 0);
  EXPECT_EQ(g::YTop, 0);
  EXPECT_EQ(g::XRight, 639);
  EXPECT_EQ(g::YBottom, 479);
  EXPECT_EQ(g::WhereX, 1);
  EXPECT_EQ(g::WhereY, 1);
  EXPECT_EQ(g::ColorText, 0xFFC0);
  EXPECT_EQ(g::ColorBgText, 0x0000);
  EXPECT_EQ(reference::PixelsNot(0), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&g::Buf) % 64, 0u) << "Buf is aligned for wide stores";
}

TEST(StartUp, ResetDefaultsRestoresEveryValue) {
  g::SetColor(1, 2, 3);
  g::SetBkColor(4, 5, 6);
  g::SetViewport(10, 20, 30, 40);
  g::WhereX = 7;
  g::WhereY = 9;
  g::ColorText = 1;
  g::ColorBgText = 2;
  // Clearing after SetBkColor(4, 5, 6) fills the frame with 0x2146, so the last check passes only
  // if ResetDefaults blanks the pixels as well as the variables.
  g::ClearDevice();
  g::ResetDefaults();
  EXPECT_EQ(g::CC, 0xFFC0);
  EXPECT_EQ(g::BC, 0x0000);
  EXPECT_EQ(std::tie(g::XLeft, g::YTop, g::XRight, g::YBottom), std::make_tuple(0, 0, 639, 479));
  EXPECT_EQ(std::tie(g::WhereX, g::WhereY), std::make_tuple(1, 1));
  EXPECT_EQ(g::ColorText, 0xFFC0);
  EXPECT_EQ(g::ColorBgText, 0x0000);
  EXPECT_EQ(reference::PixelsNot(0), 0u);
}

TEST_F(FrameBuffer, ColourPackingAddsChannelsWithoutMasking) {
  struct Case {
    int32_t r, g, b;
    g::tColor expected;
  };
  // The expected word is the low 16 bits of r * 2048 + g * 64 + b. Nothing is clamped, so a
  // channel outside 0 to 31 spills over: blue 32 sets bit 5 (0x0020), red 32 gives 65536 and wraps
  // to 0, and blue -1 sets all sixteen bits. White is 0xFFDF, not 0xFFFF, because bit 5 belongs to
  // no channel in range.
  const std::vector<Case> cases = {
      {0, 0, 0, 0x0000},       {31, 31, 0, 0xFFC0},   {0, 0, 31, 0x001F},
      {0, 31, 0, 0x07C0},      {31, 31, 31, 0xFFDF},  {0, 0, 32, 0x0020},
      {32, 0, 0, 0x0000},      {0, 1, 0, 0x0040},     {1, 0, 0, 0x0800},
      {-1, 0, 0, 0xF800},      {0, 0, -1, 0xFFFF},    {INT32_MIN, INT32_MIN, INT32_MIN, 0x0000},
      {INT32_MAX, 0, 0, 0xF800}, {0, 0, 65536 + 5, 0x0005},
  };
  for (const Case& c : cases) {
    g::SetColor(c.r, c.g, c.b);
    EXPECT_EQ(g::CC, c.expected) << c.r << "," << c.g << "," << c.b;
    g::SetBkColor(c.r, c.g, c.b);
    EXPECT_EQ(g::BC, c.expected) << c.r << "," << c.g << "," << c.b;
  }
}

TEST_F(FrameBuffer, SetViewportKeepsTheLow16BitsInArgumentOrder) {
  g::SetViewport(1, 2, 3, 4);
  EXPECT_EQ(std::tie(g::XLeft, g::YTop, g::XRight, g::YBottom), std::make_tuple(1, 2, 3, 4));
  // 65536 + 10 keeps 10 and 0x12345678 keeps 0x5678, while INT32_MIN has sixteen zero low bits and
  // becomes 0.
  g::SetViewport(65536 + 10, -1, 0x12345678, INT32_MIN);
  EXPECT_EQ(std::tie(g::XLeft, g::YTop, g::XRight, g::YBottom), std::make_tuple(10, -1, 0x5678, 0));
  // The kept bits are read as signed, so 0x8000 turns into -32768.
  g::SetViewport(0x8000, 0, 0, 0);
  EXPECT_EQ(g::XLeft, -32768);
}

TEST_F(FrameBuffer, PixelsTakeColumnFirstAndReadBack) {
  g::SetColor(0, 0, 31);
  g::DrawPutPixel(3, 7);
  EXPECT_EQ(g::Buf[7][3], 0x001F);
  EXPECT_EQ(g::GetPixel(3, 7), 0x001F);
  // Buf is indexed row first but the calls take x first; the mirrored point must still be blank,
  // which catches swapped coordinates.
  EXPECT_EQ(g::GetPixel(7, 3), 0x0000);
  g::DrawPutPixel(639, 479);
  EXPECT_EQ(g::Buf[479][639], 0x001F);
  EXPECT_EQ(reference::PixelsNot(0), 2u);
}

TEST_F(FrameBuffer, PixelsOffTheScreenAreIgnoredAndReadAsZero) {
  // With a background of 0xFFDF, a zero from GetPixel can't have come from the frame, and a stray
  // black pixel would show in the final count.
  g::SetBkColor(31, 31, 31);
  g::ClearDevice();
  const std::vector<std::pair<int32_t, int32_t>> off = {
      {-1, 0}, {0, -1}, {640, 0}, {0, 480}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 5}, {5, INT32_MAX}};
  g::SetColor(0, 0, 0);
  for (auto [x, y] : off) {
    g::DrawPutPixel(x, y);
    EXPECT_EQ(g::GetPixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(reference::PixelsNot(0xFFDF), 0u);
}

TEST_F(FrameBuffer, HorizontalSpansTakeRowFirstAndIncludeBothEnds) {
  g::SetColor(31, 0, 0);
  g::DrawHLine(5, 10, 10);
  EXPECT_EQ(reference::PixelsNot(0), 1u);
  EXPECT_EQ(g::Buf[5][10], 0xF800);
  // The 640 pixels of row 100 join the single one from row 5, hence 641 below.
  g::DrawHLine(100, 0, 639);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(g::Buf[100][static_cast<size_t>(x)], 0xF800);
  EXPECT_EQ(reference::PixelsNot(0), 641u) << "row 101 untouched";
  EXPECT_EQ(g::Buf[101][0], 0);
}

TEST_F(FrameBuffer, VerticalSpansTakeColumnFirstAndIncludeBothEnds) {
  g::SetColor(0, 31, 0);
  g::DrawVLine(10, 5, 5);
  EXPECT_EQ(reference::PixelsNot(0), 1u);
  EXPECT_EQ(g::Buf[5][10], 0x07C0);
  // Column 639 adds 480 pixels to the one already set at column 10, hence 481.
  g::DrawVLine(639, 0, 479);
  for (size_t y = 0; y < 480; ++y) ASSERT_EQ(g::Buf[y][639], 0x07C0);
  EXPECT_EQ(reference::PixelsNot(0), 481u);
}

TEST_F(FrameBuffer, SpansAreCutToTheScreen) {
  struct Case {
    bool horizontal;
    int32_t at, from, to;
    size_t pixels;  // how many pixels the cut span sets
  };
  // Ends are inclusive and cut to the screen: -5..3 leaves 0..3, 4 pixels, and 630..700 leaves
  // 630..639, 10 pixels. A reversed span such as 9..8 draws nothing; its ends are not swapped.
  const std::vector<Case> cases = {
      {true, 0, -5, 3, 4},           {true, 479, 630, 700, 10},     {true, 0, INT32_MIN, INT32_MAX, 640},
      {true, -1, 0, 639, 0},         {true, 480, 0, 639, 0},        {true, 0, 640, 700, 0},
      {true, 0, 9, 8, 0},            {false, 0, -5, 3, 4},          {false, 639, 470, 500, 10},
      {false, 0, INT32_MIN, INT32_MAX, 480}, {false, -1, 0, 479, 0}, {false, 640, 0, 479, 0},
      {false, 0, 480, 900, 0},       {false, 0, 9, 8, 0},
  };
  for (const Case& c : cases) {
    // Each case needs a blank frame, or pixels from the previous span would be counted again.
    g::ClearDevice();
    g::SetColor(31, 31, 31);
    if (c.horizontal)
      g::DrawHLine(c.at, c.from, c.to);
    else
      g::DrawVLine(c.at, c.from, c.to);
    EXPECT_EQ(reference::PixelsNot(0), c.pixels) << (c.horizontal ? "H " : "V ") << c.at << " " << c.from << ".." << c.to;
  }
}

TEST_F(FrameBuffer, ClearDeviceFillsEveryPixelWithTheBackground) {
  for (auto [r, gr, b] : {std::tuple{1, 2, 3}, std::tuple{31, 31, 31}, std::tuple{0, 0, 0}}) {
    // Marks the last pixel in the drawing colour, which differs from the three backgrounds, so a
    // fill that stops short of the corner is noticed.
    g::DrawPutPixel(639, 479);
    g::SetBkColor(r, gr, b);
    g::ClearDevice();
    EXPECT_EQ(reference::PixelsNot(g::BC), 0u);
    EXPECT_EQ(g::GetPixel(639, 479), g::PackColor(r, gr, b));
    EXPECT_EQ(g::CC, 0xFFC0) << "ClearDevice leaves the drawing colour";
  }
}
