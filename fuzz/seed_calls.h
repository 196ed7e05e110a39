// The seed corpus as code: short call sequences that reach every operation,
// the edges of its limits and well past them. make_seeds writes them to
// fuzz/corpus; the differential test runs them directly as well.
#pragma once

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/drawing_calls.h"

namespace fuzz {

// Pairs fixed sequences of drawing calls with names. SeedCalls chains each sequence onto a fresh
// Calls object, so seeds share nothing with one another, while within a chain the colour,
// viewport, glyphs and current image set by one call hold for those after it. make_seeds stores
// the encoded bytes under the seed's name, and the fuzzer decodes such bytes back into calls. The
// corpus files therefore follow a change here only once make_seeds has run again.
struct Seed {
  // Becomes the file's name in the corpus, so it must be unique, or a later seed overwrites an
  // earlier one, and must hold only characters that a file name may have. It points at a string
  // literal, which outlives every copy of the seed.
  const char* name;
  // The bytes of these calls are the whole content of the corpus file; no header goes before them.
  Calls calls;
};

// Builds the list anew on each call. Keep the order inside a chain when editing: moving a
// SetViewport or MakeImage changes what the calls behind it do, and so which edge they reach.
inline std::vector<Seed> SeedCalls() {
  std::vector<Seed> seeds;
  // Pixels and spans at the last column 639 and last row 479, then one step outside. Colour parts
  // go to 31, one past it and far beyond. Spans take the fixed coordinate first, so DrawHLine(480,
  // 0, 639) is the row just below the screen. DrawVLine(10, 479, 0) has its ends reversed, and
  // GetPixel(10, 200) then reads the middle of that column, which tells whether such a span draws.
  seeds.push_back({"colours_pixels_spans",
                   Calls()
                       .SetColor(31, 31, 31).DrawPutPixel(0, 0).DrawPutPixel(639, 479).DrawPutPixel(640, 0)
                       .DrawPutPixel(-1, 5).DrawPutPixel(INT32_MIN, INT32_MAX).GetPixel(639, 479).GetPixel(-1, 0)
                       .SetColor(0, 0, 32).DrawHLine(5, 0, 639).DrawHLine(6, 3, 3).DrawHLine(7, 10, 9)
                       .DrawHLine(480, 0, 639).DrawHLine(8, INT32_MIN, INT32_MAX).SetColor(32, 0, 0)
                       .DrawVLine(7, 0, 479).DrawVLine(8, 9, 9).DrawVLine(640, 0, 479).DrawVLine(9, -100000, 100000)
                       .SetColor(-1, 70000, INT32_MIN).DrawVLine(10, 479, 0).GetPixel(10, 200)
                       .SetBkColor(12, 34, 5).ClearDevice().GetPixel(639, 479)});
  // Short lines come first, chosen for ties in rounding: from (0, 0) to (4, 2) the height at x = 1
  // is exactly 0.5, and (4, 12) to (0, 10) has the same slope drawn backwards. The long ones need
  // wide arithmetic, as INT32_MAX - INT32_MIN does not fit 32 bits. The line from (320, -1000000)
  // to (321, 1000000) changes column halfway, right at row 0.
  seeds.push_back({"lines",
                   Calls()
                       .SetColor(0, 31, 0).DrawLine(0, 0, 4, 2).DrawLine(4, 12, 0, 10).DrawLine(0, 20, 2, 24)
                       .DrawLine(3, 30, 0, 31).DrawLine(0, 40, 6, 41).DrawLine(5, 50, 5, 50).DrawLine(10, 57, 2, 57)
                       .DrawLine(0, 0, 639, 479).DrawLine(639, 0, 0, 479).DrawLine(-100, -7, 700, 500)
                       .DrawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX).DrawLine(INT32_MAX, 0, INT32_MIN, 479)
                       .DrawLine(320, -1000000, 321, 1000000).DrawLine(-5000, 240, 5000, 241)});
  // Several lines cross the left edge exactly between two rows, where clipping and rounding could
  // disagree: (-1, 10) to (1, 11) meets x = 0 at 10.5, and (-15, 0) to (5, 42) at 31.5, in both
  // directions. The viewport from 100 to 539 is 440 wide, so a line to 440 ends one past it. The
  // last viewport's 65536 + 10 and -65536 + 400 have the low 16 bits of 10 and 400, which shows
  // whether its corners are cut to 16 bits.
  seeds.push_back({"clipped_lines",
                   Calls()
                       .Line(-10, 5, 700, 5).Line(-10, -10, 700, -5).Line(-10, 5, 5, -10).Line(3, 3, 3, 3)
                       .Line(-1, 10, 1, 11).Line(-1, 10, 1, 13).Line(-1, 11, 1, 12).Line(-15, 0, 5, 42)
                       .Line(5, 42, -15, 0).Line(-20, -20, 700, 500).Rectangle(20, 15, 10, 10)
                       .Rectangle(-5, -5, 700, 500).SetViewport(100, 50, 539, 429).Line(0, 0, 10, 0)
                       .Line(0, 0, 440, 380).Rectangle(-50, -50, 500, 400).Line(INT32_MIN, 7, INT32_MAX, 9)
                       .Line(-32768, -32768, 32767, 32767).SetViewport(300, 200, 100, 400).Line(0, 0, 50, 50)
                       .SetViewport(-100, -100, 800, 600).Line(0, 0, 900, 700).Rectangle(90, 90, 200, 200)
                       .SetViewport(65536 + 10, 20, 600, -65536 + 400).Line(-20, -20, 700, 500)});
  // The count and the list are separate arguments, so counts of 0, -5, 1000 and INT32_MAX go with
  // lists of one, two or 33 points. The triangle from -32768 to 32767 spans 65535, more than a
  // signed 16-bit difference can hold.
  seeds.push_back({"outlines",
                   Calls()
                       .DrawPoly(1, Shape::List({{7, 7}})).DrawPoly(2, Shape::List({{0, 0}, {30, 12}}))
                       .DrawPoly(3, Shape::List({{0, 0}, {10, 0}, {10, 10}})).DrawPoly(0, Shape::List({{1, 1}}))
                       .DrawPoly(-5, Shape::List({{1, 1}, {2, 2}})).DrawPoly(1000, Shape::List({{1, 1}, {600, 400}}))
                       .DrawPoly(4000, Shape::Star(4000, 320, 240, 300, 100))
                       .DrawDrawPoly(999, Shape::Walk(999, 320, 240, 40, 7))
                       .DrawDrawPoly(3, Shape::List({{-32768, -32768}, {32767, 0}, {0, 32767}}))
                       .SetViewport(200, 100, 440, 380).DrawPoly(64, Shape::Star(64, 120, 140, 30000, 5))
                       .DrawDrawPoly(INT32_MAX, Shape::Star(33, 320, 240, 200, 200))});
  // The text screen has 80 columns and 30 rows counted from 1, so (80, 30) is the last cell, and
  // (0, 1) and (81, 30) lie just outside. The string with control characters is given its length
  // 5, as it holds a zero byte and would otherwise end after three characters. Field widths 2397
  // and -2401 lie around 2400, the number of cells. INT32_MIN is written because its negation does
  // not fit 32 bits.
  seeds.push_back({"text",
                   Calls()
                       .PutChar('A').GotoXY(80, 30).PutChar(255).WriteS("x").GotoXY(1, 5)
                       .WriteS(std::string(80, 'w')).WriteS(std::string("\r\n\032\0\377", 5)).WriteI(0)
                       .WriteI(-45).WriteI(INT32_MIN).WriteIF(42, 5).WriteIF(42, -5).WriteIF(123456, 3)
                       .WriteSF("field", 0).TextColor(31, 31, 31).TextBackground(0, 32, 0).SetGlyph(65, 3, 0x80)
                       .SetGlyph(65, 4, 0x01).PutChar('A').GotoXY(0, 1).WriteS("off").PutChar('B').GotoXY(81, 30)
                       .WriteIF(7, 9).GotoXY(INT32_MIN, INT32_MAX).WriteSF("no", INT32_MIN).GotoXY(40, 15)
                       .WriteSF("big", 2397).WriteSF("huge", INT32_MAX).WriteSF("left", INT32_MIN)
                       .WriteIF(INT32_MAX, -2401).WriteS(std::string(1023, '#'))});
  using P = std::vector<graphics::tPoint>;
  // The five-point shape has a notch: its row 1 has two pieces, from 80 to 84 and from 92 to 96.
  // The next one crosses itself at (120, 120), and another has all its points on row 300. The
  // small FillPoly triangles cut the left edge between rows: (-1, 0) to (1, 1) at 0.5, (7, 40) to
  // (-21, 30) at 37.5. In the last, the viewport's left 32000 and a point's 1000 add up to 33000,
  // past the largest 16-bit coordinate.
  seeds.push_back({"fills",
                   Calls()
                       .SetColor(31, 0, 0).DrawFillPoly(4, Shape::List(P{{0, 0}, {10, 0}, {10, 10}, {0, 10}}))
                       .DrawFillPoly(3, Shape::List(P{{10, 20}, {20, 40}, {0, 40}}))
                       .DrawFillPoly(3, Shape::List(P{{40, 10}, {60, 10}, {50, 40}}))
                       .DrawFillPoly(3, Shape::List(P{{70, 0}, {78, 2}, {70, 4}}))
                       .DrawFillPoly(5, Shape::List(P{{80, 0}, {88, 2}, {96, 0}, {96, 6}, {80, 6}}))
                       .DrawFillPoly(4, Shape::List(P{{100, 100}, {140, 100}, {100, 140}, {140, 140}}))
                       .DrawFillPoly(2, Shape::List(P{{0, 200}, {50, 250}})).DrawFillPoly(0, Shape::List({}))
                       .DrawFillPoly(3, Shape::List(P{{5, 300}, {50, 300}, {20, 300}}))
                       .DrawFillPoly(1000, Shape::Star(1000, 320, 240, 230, 10))
                       .DrawFillPoly(-1, Shape::Walk(2000, 320, 240, 300, 5))
                       .SetColor(0, 31, 0).SetViewport(100, 100, 300, 300)
                       .DrawFillPoly(4, Shape::List(P{{150, 150}, {200, 150}, {200, 200}, {150, 200}}))
                       .ResetDefaults().FillPoly(3, Shape::List(P{{-1, 0}, {1, 1}, {3, 0}}))
                       .FillPoly(3, Shape::List(P{{3, 5}, {1, 6}, {-1, 5}}))
                       .FillPoly(3, Shape::List(P{{7, 40}, {-21, 30}, {20, 20}}))
                       .FillPoly(3, Shape::List(P{{-10, 5}, {-5, 5}, {-5, 10}}))
                       .FillPoly(2, Shape::List(P{{10, 60}, {-10, 70}}))
                       .FillPoly(3, Shape::List(P{{-10, 90}, {0, 100}, {10, 90}}))
                       .FillPoly(3, Shape::List(P{{-5, 120}, {0, 125}, {-5, 130}}))
                       .FillPoly(996, Shape::Star(996, 320, 240, 400, 380))
                       .FillPoly(1001, Shape::Star(1001, 320, 240, 100, 90)).FillPoly(-3, Shape::List(P{{1, 1}}))
                       .SetViewport(5, 5, 12, 12).FillPoly(4, Shape::List(P{{0, 0}, {20, 0}, {20, 20}, {0, 20}}))
                       .SetViewport(10, 20, 100, 200)
                       .FillPoly(4, Shape::List(P{{-5, -5}, {700, -5}, {700, 600}, {-5, 600}}))
                       .SetViewport(300, 20, 100, 200).FillPoly(3, Shape::List(P{{0, 0}, {50, 0}, {0, 50}}))
                       .SetViewport(-200, -100, 900, 700).FillPoly(500, Shape::Walk(500, 300, 300, 200, 9))
                       .SetViewport(32000, 0, 639, 479).FillPoly(3, Shape::List(P{{1000, 10}, {2000, 10}, {1500, 300}}))});
  // The first and last rows are drawn before presenting, so that a present which leaves out either
  // end shows. SetBank(32767) comes right before OutputToScreen, which thus starts with an unusual
  // bank chosen. Presenting and clearing are also called between CloseGraph and the next
  // InitGraph.
  seeds.push_back({"presents",
                   Calls()
                       .InitGraph().SetColor(31, 0, 31).DrawHLine(0, 0, 639).DrawHLine(479, 0, 639).OutputToScreen()
                       .SetBkColor(0, 31, 31).ClearScreen().SetBank(5).SetBank(16).SetBank(-1).SetBank(32767)
                       .OutputToScreen().CloseGraph().OutputToScreen().ClearScreen().InitGraph().ResetDefaults()
                       .OutputToScreen().CloseGraph()});
  // Bars come with their corners in either order, and radii of -1, 0 and 1 beside one that just
  // fits: 240 + 239 is the last row. Some centres lie far off while the edge still reaches the
  // screen: INT32_MIN + 100 plus the radius INT32_MAX gives 99, and 4799 + 100 less 4799 gives row
  // 100. For the circle centred at row INT32_MAX, centre plus radius no longer fits 32 bits.
  seeds.push_back({"shapes",
                   Calls()
                       .SetColor(31, 0, 31).DrawBar(10, 10, 20, 15).DrawBar(30, 25, 20, 20).DrawBar(-5, 470, 700, 500)
                       .DrawBar(INT32_MIN, 0, INT32_MAX, 0).SetViewport(100, 100, 300, 200).Bar(-10, -10, 50, 50)
                       .Bar(150, 80, 250, 120).DrawCircle(320, 240, 0).DrawCircle(320, 240, 1).DrawCircle(320, 240, 239)
                       .Circle(100, 50, 120).FillCircle(0, 0, 30).DrawFillCircle(-100, 240, 150)
                       .DrawCircle(320, 240, -1).DrawCircle(320, INT32_MAX, INT32_MAX).Ellipse(100, 50, 5, 2)
                       .Ellipse(0, 0, 0, 7).FillEllipse(100, 50, 3, 0).DrawEllipse(320, 240, 300, 40)
                       .DrawFillEllipse(320, 4799 + 100, 120, 4799)
                       .DrawFillEllipse(INT32_MIN + 100, 240, INT32_MAX, 100)
                       .DrawEllipse(320, 240 + 4097 - 100, 4097, 4097).FillEllipse(-50, 300, 4096, 4096)
                       .ResetDefaults().SetViewport(65536 + 10, 20, 600, -65536 + 400).FillCircle(100, 100, 80)
                       .SetViewport(300, 200, 100, 400).FillEllipse(0, 0, 50, 50)});
  // The screen's corners are 400 from (320, 240), so the outline of radius 480 runs wholly
  // outside, while a filled circle of 4096 covers everything. The circle of 1400000 around
  // (-1000000, -1000000) has a bounding square over the screen, yet the nearest corner is about
  // 1414214 away. Centres such as 520 - 65536 put the right end at column 520 whatever the radius.
  // With radii near INT32_MAX, the product of their squares approaches 2 to the 124th, far past 64
  // bits.
  seeds.push_back({"large_circles",
                   Calls()
                       .SetColor(0, 31, 0).DrawCircle(320, 240, 480).DrawFillCircle(320, 240, 4096)
                       .DrawEllipse(320, 240, INT32_MAX, INT32_MAX - 1).DrawCircle(-1000000, -1000000, 1400000)
                       .DrawFillCircle(-1000000, -1000000, 1400000).DrawCircle(320, 100000, 100000)
                       .DrawFillCircle(320, 1 << 30, 1 << 30).DrawEllipse(320, 12345 + 10, INT32_MAX, 12345)
                       .DrawFillEllipse(-100000 + 300, 240, 100000, 10).DrawCircle(0, 0, 300)
                       .DrawCircle(520 - 8192, 240, 8192).DrawFillEllipse(520 - 65536, 240, 65536, 32768)
                       .DrawEllipse(520 - INT32_MAX, 240, INT32_MAX, INT32_MAX / 2).SetViewport(100, 50, 299, 149)
                       .Circle(100, 50, 140).Ellipse(-4000, -3000, 4097, 3100).FillEllipse(-4000, -3000, 4097, 3100)
                       .FillCircle(100, 50, 4096).Circle(100, 50, 4097)});
  // Of the 3 by 2 image, one pixel stays on the screen at (-2, -1) and two at (638, 479). The
  // viewport from (100, 50) to (110, 60) has 11 rows, fewer than a glyph's 16, so its text is cut
  // at both top and bottom. Each MakeImage with unusual arguments is followed by a put, to see
  // what the put then finds. GetImage also replaces the current image, and the put behind it draws
  // what was taken.
  seeds.push_back({"text_and_images",
                   Calls()
                       .SetGlyph(65, 0, 0xFF).SetGlyph(65, 15, 0x81).TextColor(0, 31, 0).DrawOutTextXY(3, 5, "ABC")
                       .DrawOutTextXY(-3, -5, "cut").DrawOutTextXY(636, 470, "xy").DrawOutTextXY(INT32_MIN, 0, "far")
                       .SetViewport(100, 50, 110, 60).OutTextXY(-2, -3, "clipped")
                       .OutTextXY(0, 0, std::string(1023, 'A'))
                       .ResetDefaults().DrawBar(0, 0, 639, 479).MakeImage(3, 2, 0, 7, 0xF81F).DrawPutImage(10, 10, 0)
                       .DrawPutImage(20, 10, 1).DrawPutImage(30, 10, 2).DrawPutImage(40, 10, 3).DrawPutImage(50, 10, 4)
                       .DrawPutImage(60, 10, 5).DrawPutImage(70, 10, 6).DrawPutImage(-2, -1, 5).DrawPutImage(638, 479, 0)
                       .MakeImage(3, 3, 1, 7, 0).DrawPutImage(5, 5, 0).MakeImage(-1, 5, 0, 3, 0)
                       .DrawPutImage(5, 5, 0)
                       .MakeImage(INT32_MAX, INT32_MAX, 9, 3, 0).PutImage(0, 0, 0).MakeImage(700, 500, 0, 11, 0x1234)
                       .DrawPutImage(-30, -10, 5).DrawGetImage(10, 20, 13, 22).DrawPutImage(100, 100, 0)
                       .DrawGetImage(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX).DrawPutImage(1, 1, 1)
                       .SetViewport(100, 50, 299, 149).GetImage(-20, -20, 30, 5).PutImage(150, 90, 0)
                       .GetImage(500, 500, 600, 600).PutImage(0, 0, 0)});
  // The bar comes first so that blending has drawn pixels beneath it. Modes 6 to 8 are put before
  // MakeAlpha, and 0, 5 and 6 after it, so both kinds of image are covered. Opacities include 0, 1
  // and 128, and -7 and INT32_MAX outside the range. At the end GetImage replaces the image, so
  // the last put draws one for which no MakeAlpha was called.
  seeds.push_back({"opacity",
                   Calls()
                       .DrawBar(0, 0, 639, 479).MakeImage(20, 10, 0, 5, 0xF81F).DrawPutImage(10, 10, 6)
                       .DrawPutImage(40, 10, 7).DrawPutImage(70, 10, 8).MakeAlpha(0, 9).DrawPutImage(10, 30, 0)
                       .DrawPutImage(40, 30, 5).DrawPutImage(70, 30, 6).DrawPutImageAlpha(10, 50, 0, 128)
                       .DrawPutImageAlpha(40, 50, 7, 1).DrawPutImageAlpha(70, 50, 1, 0).DrawPutImageAlpha(-5, -5, 5, -7)
                       .DrawPutImageAlpha(630, 475, 0, INT32_MAX).MakeAlpha(1, 9).DrawPutImage(100, 100, 0)
                       .MakeImage(700, 500, 0, 11, 0x1234).MakeAlpha(0, 3).DrawPutImageAlpha(-30, -10, 6, 200)
                       .SetViewport(100, 50, 299, 149).PutImageAlpha(-20, -20, 7, 77).GetImage(0, 0, 9, 9)
                       .PutImageAlpha(5, 5, 0, 99)});
  // The image is 12 by 7, so a quarter turn that fails to swap the sides shows. Scaling 5 by 3 to
  // 17 by 11 gives no whole factor. At the width INT32_MAX and x = -1000000, all visible columns
  // fall within the image's first column. Angles are in 64ths of a degree: 64 * 30 is 30 degrees,
  // 1000 is 15.625. Named fields must stay in the order in which tSprite declares them, or the
  // code does not compile.
  seeds.push_back({"sprites",
                   Calls()
                       .DrawBar(0, 0, 639, 479).MakeImage(12, 7, 0, 5, 0xF81F).DrawPutSprite(10, 10, {})
                       .DrawPutSprite(30, 10, {.Turn = graphics::tTurn::kFlipX})
                       .DrawPutSprite(50, 10, {.Turn = graphics::tTurn::kTurn90, .Mode = graphics::tPutMode::kTransparent})
                       .DrawPutSprite(70, 10, {.Turn = graphics::tTurn::kTurnSwapFlipped, .ScaledWidth = 30})
                       .DrawPutSprite(10, 40, {.Left = 2, .Top = 1, .Width = 5, .Height = 3, .ScaledWidth = 17,
                                               .ScaledHeight = 11, .Mode = graphics::tPutMode::kAdd})
                       .DrawPutSprite(-1000000, -3, {.ScaledWidth = INT32_MAX, .ScaledHeight = 9})
                       .DrawPutSprite(5, 5, {.Turn = graphics::tTurn(8)}).DrawPutSprite(5, 5, {.ScaledHeight = -1})
                       .MakeAlpha(0, 4).DrawRotateSprite(100, 100, {}, 64 * 30)
                       .DrawRotateSprite(150, 100, {.Turn = graphics::tTurn::kFlipY, .Alpha = 128}, 64 * 90)
                       .DrawRotateSprite(200, 100, {.ScaledWidth = 40, .ScaledHeight = 40}, -64 * 45)
                       .DrawRotateSprite(320, 240, {.ScaledWidth = INT32_MAX, .ScaledHeight = INT32_MAX}, 1000)
                       .DrawRotateSprite(5, 5, {}, INT32_MIN).DrawRotateSprite(5, 5, {}, INT32_MAX)
                       .SetViewport(100, 50, 299, 149).PutSprite(-3, -2, {.Turn = graphics::tTurn::kTurn270})
                       .RotateSprite(0, 0, {.ScaledWidth = 50}, 64 * 200)});
  // A 40 by 24 image holds 5 by 3 tiles of 8 by 8. Put at x = -13, the map loses its first column
  // of tiles and 5 pixels of the second. Tile widths 0 and 41 lie outside what a 40 wide image can
  // give, and 7 does not divide 40. The map of 100 tiles of width 7 is 700 wide, so at -30000 it
  // lies wholly off the screen.
  seeds.push_back({"tile_maps",
                   Calls()
                       .DrawBar(0, 0, 639, 479).MakeImage(40, 24, 0, 9, 0xF81F).MakeTileMap(30, 20, 8, 8, 0, 3)
                       .DrawPutTileMap(0, 0, 0, 255).DrawPutTileMap(-13, -7, 5, 255).DrawPutTileMap(400, 300, 6, 128)
                       .MakeAlpha(0, 2).DrawPutTileMap(-3, 200, 0, 255).DrawPutTileMap(5, 5, 8, 255)
                       .MakeTileMap(30, 20, 8, 8, 1, 3).DrawPutTileMap(0, 0, 0, 255)
                       .MakeTileMap(INT32_MAX, INT32_MAX, 8, 8, 5, 1).DrawPutTileMap(0, 0, 0, 255)
                       .MakeTileMap(4, 4, 0, 8, 0, 1).DrawPutTileMap(0, 0, 0, 255)
                       .MakeTileMap(4, 4, 41, 8, 0, 1).DrawPutTileMap(0, 0, 0, 255)
                       .MakeTileMap(100, 3, 7, 5, 0, 8).DrawPutTileMap(-30000, 100, 1, 255)
                       .SetViewport(100, 50, 299, 149).PutTileMap(-5, -3, 0, 255).PutTileMap(150, 90, 7, 77)});
  // The same 30 by 20 image is put under two palettes, so a result kept from the first would show
  // under the second. The 700 by 500 image at (-30, -10) covers columns up to 669 and rows up to
  // 489, and so is cut on all four sides.
  seeds.push_back({"palette_images",
                   Calls()
                       .DrawBar(0, 0, 639, 479).MakeImage8(30, 20, 0, 4, 0).MakePalette(7).DrawPutImage8(0, 0, 0, 255)
                       .DrawPutImage8(40, 0, 5, 255).DrawPutImage8(80, 0, 5, 100).DrawPutImage8(120, 0, 6, 255)
                       .MakePalette(8).DrawPutImage8(0, 30, 0, 255).DrawPutImage8(-5, -5, 1, 200)
                       .DrawPutImage8(5, 5, 8, 255).MakeImage8(3, 3, 1, 7, 0).DrawPutImage8(5, 5, 0, 255)
                       .MakeImage8(700, 500, 0, 11, 9).DrawPutImage8(-30, -10, 5, 255)
                       .SetViewport(100, 50, 299, 149).PutImage8(-20, -20, 7, 77).PutImage8(150, 90, 0, 255)});
  // Scales 1, 0 and -5 are tried at the same place. With INT32_MAX at (-1000000, -1000), the whole
  // screen lies inside a single enlarged glyph pixel, so sizes and positions need more than 32
  // bits. The text of 1023 characters starts at INT32_MIN and, even enlarged 7 times, ends far to
  // the left of the screen.
  seeds.push_back({"scaled_text",
                   Calls()
                       .SetGlyph(65, 0, 0xFF).SetGlyph(65, 5, 0x81).SetGlyph(66, 3, 0x5A).TextColor(0, 31, 0)
                       .DrawOutTextXYScaled(3, 5, "ABA", 2).DrawOutTextXYScaled(-7, -9, "AB", 3)
                       .DrawOutTextXYScaled(630, 470, "A", 4).DrawOutTextXYScaled(0, 0, "AB", 1)
                       .DrawOutTextXYScaled(0, 0, "A", 0).DrawOutTextXYScaled(0, 0, "A", -5)
                       .DrawOutTextXYScaled(-1000000, -1000, "BA", INT32_MAX)
                       .DrawOutTextXYScaled(INT32_MIN, 0, std::string(1023, 'B'), 7)
                       .SetViewport(100, 50, 110, 60).OutTextXYScaled(-2, -3, "AB", 5)});
  // Text in fonts of other heights: 8 and 14 rows, the limits, one row
  // short, cut by the screen and a viewport.
  seeds.push_back({"fonts",
                   Calls()
                       .MakeFont(8, 0, 5).DrawOutTextXYFont(3, 5, "ABA", 1).DrawOutTextXYFont(-7, -3, "AB", 3)
                       .MakeFont(14, 0, 9).DrawOutTextXYFont(630, 470, "A", 2).OutTextXYFont(0, 0, "AB", 0)
                       .MakeFont(1, 0, 3).DrawOutTextXYFont(0, 479, "ABC", 1)
                       .MakeFont(64, 0, 7).DrawOutTextXYFont(-1000000, -1000, "BA", INT32_MAX)
                       .MakeFont(65, 0, 7).DrawOutTextXYFont(0, 0, "A", 1)
                       .MakeFont(8, 1, 2).DrawOutTextXYFont(0, 0, "A", 1)
                       .MakeFont(14, 0, 4).SetViewport(100, 50, 110, 60).OutTextXYFont(-2, -3, "AB", 5)});
  return seeds;
}

}  // namespace fuzz
