// The drawing core: a 640 x 480 frame buffer of 16-bit 5:6:5 colour words in
// ordinary memory, the drawing procedures that write into it and 8 x 16
// bitmap text, all of it raster::core, which links nothing. A program that
// also shows the frame, loads the font or reads and writes PNG files includes
// <raster/graphics.h> (the whole graphics unit, raster::graphics).
//
// Coordinates and channel values are 32-bit signed integers. Procedures whose
// name begins with Draw (and DrawPutPixel, DrawHLine, DrawVLine, GetPixel) take
// screen coordinates: x from 0 (left) to 639, y from 0 (top) to 479. The
// clipping procedures take viewport coordinates, relative to (XLeft, YTop).
// Arguments outside the documented limits never read or write outside the
// frame buffer: pixels and spans that fall off the screen are cut or ignored.
//
// The unit is single-threaded: call the graphics unit from one thread at a
// time. Its state (Buf, the colours, the viewport, the cursor) is shared
// without locks, and two threads drawing at once can write outside Buf.
#pragma once

// The unit's headers use C++20 (std::span among others): said once here
// rather than in the errors they would give. An #error would be followed by
// all of those; a missing include is fatal, so its name is the one error.
#if __cplusplus < 202002L
#include "raster needs C++20: compile with -std=c++20, or link raster::graphics in CMake"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <raster/screen.h>

namespace graphics {

// ---------------------------------------------------------------------------
// Frame buffer and drawing state
// ---------------------------------------------------------------------------

// Colour word, 5:6:5:
//   bit 15      11 10        5 4       0
//      [ red 5  ][  green 6   ][ blue 5 ]
using tColor = uint16_t;

// 480 rows of 640 colour words, row-major with no gap: pixel (x, y) is
// Buf[y][x], at byte offset y * 1280 + 2 * x, the layout of video memory in
// mode 111h.
using tBuf = std::array<std::array<tColor, kScreenWidth>, kScreenHeight>;

// Packs three channels meant to lie in 0..31 into a colour word: the low 16
// bits of r * 2048 + g * 64 + b. Green is shifted by 6, not 5, so all three
// channels share the range 0..31 and bit 5 stays clear; the parts are added,
// not masked, so an out-of-range channel carries into its neighbour.
[[nodiscard]] constexpr tColor PackColor(int32_t r, int32_t g, int32_t b) noexcept {
  // Unsigned arithmetic wraps modulo 2^32, which keeps the low 16 bits of the
  // signed sum without overflow for any argument.
  return static_cast<tColor>(static_cast<uint32_t>(r) * 2048u + static_cast<uint32_t>(g) * 64u +
                             static_cast<uint32_t>(b));
}
static_assert(PackColor(31, 31, 31) == 0xFFDF, "white is FFDFh, not FFFFh");
static_assert(PackColor(31, 31, 0) == 0xFFC0 && PackColor(0, 31, 0) == 0x07C0);
static_assert(PackColor(0, 0, 32) == 0x0020 && PackColor(32, 0, 0) == 0x0000);

// The colour word nearest to 8-bit channels r, g and b (each 0 to 255; values
// outside are taken as the nearest end): each channel rounded to its field,
// red and blue to 5 bits (round(r * 31 / 255)), green to all 6 bits
// (round(g * 63 / 255)); no channel ever lies exactly halfway. Unlike
// PackColor it fills green's lowest bit, so (255, 255, 255) is true white,
// FFFFh; it is how 8-bit pictures become colour words (LoadPng).
[[nodiscard]] constexpr tColor NearestColor(int32_t r, int32_t g, int32_t b) noexcept {
  const auto field = [](int32_t c, uint32_t top) {
    const auto channel = static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c);
    return (channel * top + 127u) / 255u;
  };
  return static_cast<tColor>(field(r, 31) << 11 | field(g, 63) << 5 | field(b, 31));
}
static_assert(NearestColor(255, 255, 255) == 0xFFFF && NearestColor(0, 0, 0) == 0x0000);
static_assert(NearestColor(255, 0, 0) == 0xF800 && NearestColor(0, 4, 0) == 0x0020 && NearestColor(0, 2, 0) == 0);
static_assert(NearestColor(-5, 300, 128) == NearestColor(0, 255, 128));

alignas(64) extern tBuf Buf;  // the frame buffer; every pixel 0000h at start-up
extern tColor CC;             // current drawing colour; FFC0h (yellow) at start-up
extern tColor BC;             // background colour; 0000h (black) at start-up
extern int16_t XLeft;         // viewport left edge, inclusive, screen coordinates; 0
extern int16_t YTop;          // viewport top edge, inclusive; 0
extern int16_t XRight;        // viewport right edge, inclusive; 639
extern int16_t YBottom;       // viewport bottom edge, inclusive; 479

// CC := PackColor(r, g, b).
void SetColor(int32_t r, int32_t g, int32_t b) noexcept;
// BC := PackColor(r, g, b).
void SetBkColor(int32_t r, int32_t g, int32_t b) noexcept;
// Sets the viewport to left x1, top y1, right x2, bottom y2 (inclusive, screen
// coordinates), each truncated to its low 16 bits. An inverted viewport makes
// the clipping procedures draw nothing; a viewport reaching off the screen
// makes them draw only the part that lies on it.
void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;
// Fills the whole frame buffer with BC.
void ClearDevice() noexcept;

// True when (x, y), screen coordinates, is a pixel of the screen: 0 <= x <=
// 639 and 0 <= y <= 479. Any values may be asked.
[[nodiscard]] constexpr bool OnScreen(int32_t x, int32_t y) noexcept {
  return static_cast<uint32_t>(x) < static_cast<uint32_t>(kScreenWidth) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(kScreenHeight);
}

// Buf[y][x] := CC; screen coordinates, column first. Off the screen: nothing.
inline void DrawPutPixel(int32_t x, int32_t y) noexcept {
  if (OnScreen(x, y)) Buf[static_cast<size_t>(y)][static_cast<size_t>(x)] = CC;
}

// Returns Buf[y][x]; screen coordinates, column first. Off the screen: 0000h.
[[nodiscard]] inline tColor GetPixel(int32_t x, int32_t y) noexcept {
  return OnScreen(x, y) ? Buf[static_cast<size_t>(y)][static_cast<size_t>(x)] : tColor{0};
}

// Buf[y][x1..x2] := CC, both ends included; row first, then the two columns.
// The span is cut to the screen; x1 > x2 or a row off the screen draws nothing.
void DrawHLine(int32_t y, int32_t x1, int32_t x2) noexcept;
// Buf[y1..y2][x] := CC, both ends included; column first, then the two rows.
// The span is cut to the screen; y1 > y2 or a column off the screen draws nothing.
void DrawVLine(int32_t x, int32_t y1, int32_t y2) noexcept;

// Puts every drawing default back as the unit starts with: BC black, CC
// yellow, Buf cleared, text cursor (1, 1) in the drawing colours, viewport
// the whole screen. The globals already hold these values when a program
// starts; this is for programs and tests that want them again.
void ResetDefaults() noexcept;

// ---------------------------------------------------------------------------
// Lines, clipped lines, rectangles and outlines
// ---------------------------------------------------------------------------

// A polygon vertex: x is the column, y the row.
struct tPoint {
  int16_t x;
  int16_t y;
};

// The vertex (x, y) from 32-bit values, each clamped to -32768..32767, so a
// vertex far off the screen stays off the same side. The braces {x, y} of
// int variables narrow to 16 bits and do not compile under clang (gcc warns);
// Vertex(x, y) is the way to build one from ints.
[[nodiscard]] constexpr tPoint Vertex(int32_t x, int32_t y) noexcept {
  constexpr int32_t kLow = INT16_MIN;
  constexpr int32_t kHigh = INT16_MAX;
  return {static_cast<int16_t>(x < kLow ? kLow : x > kHigh ? kHigh : x),
          static_cast<int16_t>(y < kLow ? kLow : y > kHigh ? kHigh : y)};
}
// The usual vertex array. Vertex k of a polygon (counted from 1) is element
// k - 1 of the array that the caller passes.
using tPoly = std::array<tPoint, 1000>;

// The outcode of a point against the viewport: the set of sides it lies
// beyond, side k as bit k. The bounds themselves count as inside.
//   bit 0  left   x < XLeft        bit 2  above  y < YTop
//   bit 1  right  x > XRight       bit 3  below  y > YBottom
using tCode = uint8_t;

// Bresenham line from (x1, y1) to (x2, y2) in CC, screen coordinates, both
// endpoints included, not clipped to the viewport. The walk runs left to right
// (lines wider than high) or top to bottom (all others), so swapping the
// endpoints sets the same pixels. Endpoints off the screen: exactly the pixels
// of the same line that lie on the screen are set, at a cost that does not
// grow with the part off the screen.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;

// The part of the line from (x1, y1) to (x2, y2), viewport coordinates, that
// lies inside the viewport, in CC; Cohen-Sutherland clipping, then DrawLine.
// Any coordinates are accepted; where the viewport leaves the screen only the
// part on the screen is drawn.
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;

// The closed outline of vertices 1 to n (elements 0 to n - 1 of p), viewport
// coordinates, each edge clipped by Line: edges 1-2, 2-3, ..., (n-1)-n, and
// last the closing edge from vertex 1 to vertex n. n = 1 draws the one point,
// n <= 0 nothing. The pointer form trusts p to hold n vertices (a built-in
// array passes as the pointer form); the span form draws only the vertices
// that exist, as if n were at most p.size().
void DrawPoly(int32_t n, const tPoint* p) noexcept;
void DrawPoly(int32_t n, std::span<const tPoint> p) noexcept;
// The braced-list forms take the vertices in place, DrawPoly(3, {{10, 10},
// {50, 10}, {30, 40}}), and draw as the span form does.
inline void DrawPoly(int32_t n, std::initializer_list<tPoint> p) noexcept { DrawPoly(n, std::span<const tPoint>(p.begin(), p.size())); }

// The same outline through DrawLine: screen coordinates, no viewport clipping.
// Edges that leave the screen are cut to it as DrawLine cuts them.
void DrawDrawPoly(int32_t n, const tPoint* p) noexcept;
void DrawDrawPoly(int32_t n, std::span<const tPoint> p) noexcept;
inline void DrawDrawPoly(int32_t n, std::initializer_list<tPoint> p) noexcept { DrawDrawPoly(n, std::span<const tPoint>(p.begin(), p.size())); }

// The four sides of the rectangle with opposite corners (x1, y1) and (x2, y2),
// viewport coordinates, in either order, each side clipped by Line on its own:
// the side at y1, the side at y2, the side at x1, the side at x2.
void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;

// ---------------------------------------------------------------------------
// Filled polygons
// ---------------------------------------------------------------------------

// The crossings of one frame-buffer row: Count values in X[1..Count], slot 0
// unused, so a list holds at most 127 values.
struct tXList {
  int16_t Count;
  std::array<int16_t, 128> X;
};
// One crossing list per frame-buffer row, indexed by y (480 x 258 bytes).
using tYXBuf = std::array<tXList, kScreenHeight>;

// Fills the closed polygon of vertices 1 to n (elements 0 to n - 1 of p) in
// CC by the even-odd rule and then draws its outline with DrawPoly; screen
// coordinates, the fill not clipped. Each row below the topmost vertex down
// to the bottommost is filled between the sorted crossings of the edges that
// reach it, first with second, third with fourth; the topmost row gets only
// the outline. Convex, concave and self-intersecting polygons all fill.
// n <= 2 draws nothing, not even the outline. Outside the limits (vertices on
// the screen, at most 127 edges over a row): vertices off the screen fill
// exactly the on-screen part of the same spans, and a row crossed by more
// edges is still filled from all of its crossings. The pointer form trusts p
// to hold n vertices; the span form uses only the vertices that exist.
void DrawFillPoly(int16_t n, const tPoint* p) noexcept;
void DrawFillPoly(int16_t n, std::span<const tPoint> p) noexcept;
// DrawFillPoly(3, {{10, 10}, {50, 10}, {30, 40}}), as the span form.
inline void DrawFillPoly(int16_t n, std::initializer_list<tPoint> p) noexcept { DrawFillPoly(n, std::span<const tPoint>(p.begin(), p.size())); }

// Fills the polygon of vertices 1 to n of p, viewport coordinates: moves it by
// (XLeft, YTop), clips it to the viewport and hands what is left to
// DrawFillPoly, so fill and outline stay inside the viewport; p is not
// changed. Nothing is drawn for n <= 0, for a polygon wholly outside one
// viewport edge, for an inverted viewport, and, since the work arrays hold
// 1000 vertices each, for more than 1000 vertices or a clip step that would
// leave more than 1000 (a convex polygon of up to 996 vertices never does).
// Coordinates are moved in 16 bits and wrap beyond them. The pointer form
// trusts p to hold n vertices; the span form uses only the vertices that exist.
void FillPoly(int16_t n, const tPoint* p) noexcept;
void FillPoly(int16_t n, std::span<const tPoint> p) noexcept;
// FillPoly(3, {{10, 10}, {50, 10}, {30, 40}}), as the span form.
inline void FillPoly(int16_t n, std::initializer_list<tPoint> p) noexcept { FillPoly(n, std::span<const tPoint>(p.begin(), p.size())); }

// ---------------------------------------------------------------------------
// Bitmap font
// ---------------------------------------------------------------------------

// 256 glyphs of 16 row bytes, row 0 at the top, bit 7 the leftmost pixel.
using tTextMassiv = std::array<std::array<uint8_t, 16>, 256>;

extern tTextMassiv TextMassiv;  // the font table, filled by InitText

// ---------------------------------------------------------------------------
// Text cursor and writing
// ---------------------------------------------------------------------------

// Text goes into Buf on a grid of 80 columns by 30 rows of 8 x 16 cells that
// covers the screen: the cell of column X, row Y (both from 1) covers pixel
// columns 8 * (X - 1) to 8 * (X - 1) + 7 and rows 16 * (Y - 1) to
// 16 * (Y - 1) + 15. Every character is an opaque cell from TextMassiv: set
// bits in ColorText, clear bits in ColorBgText. Every code is a glyph; CR, LF,
// tab and the rest are drawn and advance like any other. The viewport, CC and
// BC play no part. Strings are 8-bit codes of any length.
//
// A cursor outside the grid (only GotoXY puts it there): PutChar and the
// writers draw nothing and leave the cursor where it is. Once inside, the
// writers keep it inside.

inline constexpr int32_t kTextColumns = 80;
inline constexpr int32_t kTextRows = 30;
inline constexpr int32_t kCellWidth = 8;
inline constexpr int32_t kCellHeight = 16;

extern int32_t WhereX;       // text cursor column, 1 (left) to 80; 1 at start-up
extern int32_t WhereY;       // text cursor row, 1 (top) to 30; 1 at start-up
extern tColor ColorText;     // colour of a glyph's set pixels; FFC0h at start-up
extern tColor ColorBgText;   // colour of a glyph's clear pixels; 0000h at start-up

// WhereX := x, WhereY := y; any values, no clamping.
void GotoXY(int32_t x, int32_t y) noexcept;
// ColorText := PackColor(r, g, b).
void TextColor(int32_t r, int32_t g, int32_t b) noexcept;
// ColorBgText := PackColor(r, g, b).
void TextBackground(int32_t r, int32_t g, int32_t b) noexcept;
// Draws the glyph of c (code 0 to 255) in the cell at the cursor; the cursor
// does not move.
void PutChar(char c) noexcept;
// Draws the characters of s from the cursor on, moving it one cell right after
// each: after column 80 to column 1 of the next row, and after (80, 30) to
// (1, 1), so further text overwrites the top. Nothing scrolls.
void WriteS(std::string_view s) noexcept;
// Writes n in decimal through WriteS: "-" and the digits when negative, the
// digits alone otherwise, "-2147483648" for the smallest value.
void WriteI(int32_t n) noexcept;
// Writes s in a field of |w| characters: w >= 0 puts spaces before it until it
// fills the field (of any width), w < 0 writes it and then, one WriteS(" ")
// each, the spaces that fill the field. A longer text is written whole.
void WriteSF(std::string_view s, int32_t w) noexcept;
// Writes n in decimal, as WriteI, through WriteSF with width w.
void WriteIF(int32_t n, int32_t w) noexcept;

// ---------------------------------------------------------------------------
// Filled rectangles, circles and ellipses
// ---------------------------------------------------------------------------

// The filled rectangle with opposite corners (x1, y1) and (x2, y2), both
// included, in either order, in CC; viewport coordinates, clipped to the
// viewport and the screen. Any coordinates are accepted.
void Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;
// The same rectangle in screen coordinates, cut to the screen only.
void DrawBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;

// The pixel rule of the ellipses and circles. The filled ellipse of centre
// (cx, cy) and radii rx, ry >= 0 (the curve x^2 / rx^2 + y^2 / ry^2 = 1) is the
// set of pixels (cx + dx, cy + dy) that pass the midpoint test, with x = |dx|
// and y = |dy|:
//   on the centre's row (y = 0), x <= rx; on its column (x = 0), y <= ry;
//   elsewhere, where ry^2 * x < rx^2 * y (the curve flatter than 45 degrees),
//     the midpoint (x, y - 1/2) towards the centre lies strictly inside:
//       4 * ry^2 * x^2 + rx^2 * (2y - 1)^2 < 4 * rx^2 * ry^2;
//   where ry^2 * x > rx^2 * y (steeper), the midpoint (x - 1/2, y) does:
//       ry^2 * (2x - 1)^2 + 4 * rx^2 * y^2 < 4 * rx^2 * ry^2;
//   where ry^2 * x = rx^2 * y, either midpoint.
// So each column of the flat part ends at the row nearest the curve, and each
// row of the steep part at the column nearest it, an exact half rounding
// towards the centre. Each row of the set is one span, and so is each column.
// The fill draws the set; the outline is the pixels of the set that have one
// of their four neighbours outside it: on each row the span from its end
// inwards to just past the end of the row beyond. The outline is 8-connected,
// sets no pixel twice and is symmetric about both axes; swapping rx and ry
// transposes it. rx = 0 or ry = 0 leaves a vertical or horizontal segment, and
// both the one pixel (cx, cy). A circle is the ellipse with rx = ry = r,
// symmetric in all eight octants: the pixels of the classic integer midpoint
// circle (from (0, r) with d = 1 - r, stepping diagonally when d >= 0), one
// pixel for r = 0. A negative radius draws nothing. Any 32-bit centre and
// radii are safe, and the cost grows with the rows on the screen, not with
// the parts that lie off it.

// The outline of the circle of centre (x, y) and radius r, in CC; viewport
// coordinates, clipped to the viewport and the screen.
void Circle(int32_t x, int32_t y, int32_t r) noexcept;
// The same outline in screen coordinates, cut to the screen only.
void DrawCircle(int32_t x, int32_t y, int32_t r) noexcept;
// The filled circle: the outline and everything inside it; viewport
// coordinates, clipped.
void FillCircle(int32_t x, int32_t y, int32_t r) noexcept;
// The filled circle in screen coordinates, cut to the screen only.
void DrawFillCircle(int32_t x, int32_t y, int32_t r) noexcept;
// The outline of the ellipse of centre (x, y), horizontal radius rx and
// vertical radius ry, in CC; viewport coordinates, clipped.
void Ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept;
// The same outline in screen coordinates, cut to the screen only.
void DrawEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept;
// The filled ellipse; viewport coordinates, clipped.
void FillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept;
// The filled ellipse in screen coordinates, cut to the screen only.
void DrawFillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) noexcept;

// ---------------------------------------------------------------------------
// Text at any pixel
// ---------------------------------------------------------------------------

// The glyphs of s from TextMassiv drawn over the picture: character k (from
// 0) has its cell's top-left pixel at (x + 8k, y), viewport coordinates, and
// only the set bits of its glyph are drawn, in ColorText; clipped to the
// viewport and the screen, a cell cut anywhere. Every code is a glyph. The
// grid, its cursor and ColorBgText play no part, and WriteS stays as it is.
// Any position and length: only the cells that reach the viewport cost time.
void OutTextXY(int32_t x, int32_t y, std::string_view s) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawOutTextXY(int32_t x, int32_t y, std::string_view s) noexcept;
// The width in pixels of s as OutTextXY draws it: 8 for each character, at
// most INT32_MAX.
[[nodiscard]] constexpr int32_t TextWidth(std::string_view s) noexcept {
  constexpr size_t kLongest = size_t{INT32_MAX} / kCellWidth;
  return s.size() > kLongest ? INT32_MAX : static_cast<int32_t>(s.size()) * kCellWidth;
}
// The height in pixels of s as OutTextXY draws it: 16, a cell's, for any s.
[[nodiscard]] constexpr int32_t TextHeight(std::string_view /*s*/) noexcept { return kCellHeight; }

// The same glyphs at a whole-number scale: each glyph pixel a square of
// scale x scale pixels, character k's cell of 8 * scale x 16 * scale pixels
// with its top-left at (x + 8 * scale * k, y), viewport coordinates, only the
// set bits drawn, in ColorText; clipped to the viewport and the screen. Scale
// 1 draws what OutTextXY draws; a scale below 1 draws nothing. Any scale,
// position and length: only the pixels that reach the viewport cost time.
void OutTextXY(int32_t x, int32_t y, std::string_view s, int32_t scale) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawOutTextXY(int32_t x, int32_t y, std::string_view s, int32_t scale) noexcept;
// The width and height of s as OutTextXY draws it at scale: 8 * scale for
// each character and 16 * scale, each at most INT32_MAX; 0 for a scale below 1.
[[nodiscard]] constexpr int32_t TextWidth(std::string_view s, int32_t scale) noexcept {
  if (scale < 1) return 0;
  const uint64_t wide = uint64_t{s.size() > uint64_t{INT32_MAX} ? uint64_t{INT32_MAX} : s.size()} * kCellWidth *
                        static_cast<uint64_t>(scale);
  return wide > uint64_t{INT32_MAX} ? INT32_MAX : static_cast<int32_t>(wide);
}
[[nodiscard]] constexpr int32_t TextHeight(std::string_view /*s*/, int32_t scale) noexcept {
  if (scale < 1) return 0;
  const int64_t high = int64_t{kCellHeight} * scale;
  return high > INT32_MAX ? INT32_MAX : static_cast<int32_t>(high);
}
static_assert(TextWidth("abc", 2) == 48 && TextHeight("", 3) == 48 && TextWidth("ab", INT32_MAX) == INT32_MAX);
static_assert(TextWidth("abc", 0) == 0 && TextHeight("a", -1) == 0 && TextHeight("a", INT32_MAX) == INT32_MAX);

// A font of another cell size: 256 glyphs 8 pixels wide and Height rows high,
// laid out as the font file is, Rows[Height * c + r] being row r of glyph c,
// row 0 at the top and bit 7 the leftmost pixel (LoadFont and BuiltInFont in
// <raster/graphics.h> fill one). Valid when 1 <= Height <= kMaxFontHeight
// and Rows holds at least 256 * Height bytes (bytes past them are ignored).
inline constexpr int32_t kMaxFontHeight = 64;
struct tFont {
  int32_t Height = 0;
  std::vector<uint8_t> Rows;

  // Whether the font is valid, as above.
  [[nodiscard]] bool Valid() const noexcept {
    return Height >= 1 && Height <= kMaxFontHeight && size_t{256} * static_cast<size_t>(Height) <= Rows.size();
  }
};

// The glyphs of font drawn as OutTextXY draws TextMassiv's at scale: each
// glyph pixel a square of scale x scale pixels, character k's cell of
// 8 * scale x font.Height * scale pixels with its top-left at (x + 8 * scale
// * k, y), viewport coordinates, only the set bits drawn, in ColorText;
// clipped to the viewport and the screen. A font that is not valid, or a
// scale below 1, draws nothing. Only the pixels that reach the viewport cost
// time.
void OutTextXY(int32_t x, int32_t y, std::string_view s, const tFont& font, int32_t scale) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawOutTextXY(int32_t x, int32_t y, std::string_view s, const tFont& font, int32_t scale) noexcept;
// The width and height of s as OutTextXY draws it in font at scale: 8 *
// scale for each character and font.Height * scale, each at most INT32_MAX;
// 0 for a font that is not valid or a scale below 1.
[[nodiscard]] inline int32_t TextWidth(std::string_view s, const tFont& font, int32_t scale) noexcept {
  return font.Valid() ? TextWidth(s, scale) : 0;
}
[[nodiscard]] inline int32_t TextHeight(std::string_view /*s*/, const tFont& font, int32_t scale) noexcept {
  if (!font.Valid() || scale < 1) return 0;
  const int64_t high = int64_t{font.Height} * scale;
  return high > INT32_MAX ? INT32_MAX : static_cast<int32_t>(high);
}

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

// The colour a new image takes as transparent: magenta, F81Fh.
inline constexpr tColor kDefaultTransparent = 0xF81F;

// A block of pixels of any size: Width x Height colour words, row by row from
// the top, in Pixels; Transparent is the colour that tPutMode::kTransparent
// skips. Alpha, when not empty, holds one 8-bit opacity for each pixel in the
// same order (0 clear, 255 opaque); empty, every pixel is opaque. An image is
// valid when Width >= 0, Height >= 0, Pixels holds at least Width * Height
// words and Alpha is empty or holds at least as many values (values past them
// are ignored); the procedures below draw nothing for one that is not.
struct tImage {
  int32_t Width = 0;
  int32_t Height = 0;
  tColor Transparent = kDefaultTransparent;
  std::vector<tColor> Pixels;
  std::vector<uint8_t> Alpha;

  // Whether the image is valid, as above.
  [[nodiscard]] bool Valid() const noexcept {
    if (Width < 0 || Height < 0) return false;
    const uint64_t area = static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height);
    return area <= Pixels.size() && (Alpha.empty() || area <= Alpha.size());
  }
};

// How PutImage combines a pixel s of the image with the pixel d under it: the
// result r of the mode, then mixed with d by the pixel's opacity (below).
// kAdd and kMultiply work on each channel, as its 5-, 6- and 5-bit field
// (green's six bits, its lowest included), whose top is 31, 63 and 31.
enum class tPutMode : uint8_t {
  kCopy,         // r := s
  kXor,          // r := d xor s
  kAnd,          // r := d and s
  kOr,           // r := d or s
  kNot,          // r := not s
  kTransparent,  // r := s, except where s is the image's Transparent colour, which leaves d as it is
  kAdd,          // each channel r := min(d + s, top)
  kMultiply,     // each channel r := round(d * s / top): white keeps d, black makes black
};

// The opacity rule. A pixel's opacity a is its Alpha value (255 when Alpha is
// empty) combined with the alpha the call is given, c (255 when not given;
// values outside 0..255 are taken as the nearest end): a = round(Alpha * c /
// 255). The pixel under it becomes, channel by channel as 5-, 6- and 5-bit
// fields,
//   d := round((r * a + d * (255 - a)) / 255),
// never an exact half, since 255 is odd: a = 255 gives r exactly and a = 0
// leaves d. MixColor(d, r, a) is the rule for one pixel.
[[nodiscard]] constexpr tColor MixColor(tColor d, tColor r, int32_t a) noexcept {
  const auto alpha = static_cast<uint32_t>(a < 0 ? 0 : a > 255 ? 255 : a);
  const auto mix = [alpha](uint32_t under, uint32_t over) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
  return static_cast<tColor>(mix(d >> 11, r >> 11) << 11 | mix(d >> 5 & 63, r >> 5 & 63) << 5 | mix(d & 31, r & 31));
}
static_assert(MixColor(0x0000, 0xFFFF, 255) == 0xFFFF && MixColor(0x1234, 0xFFFF, 0) == 0x1234);
static_assert(MixColor(0x0000, 0xFFFF, 128) == 0x8410 && MixColor(0xFFFF, 0x0000, 128) == 0x7BEF);

// image := the pixels of Buf in the rectangle with opposite corners (x1, y1)
// and (x2, y2), both included, in either order; viewport coordinates, the
// rectangle cut to the viewport and the screen. Width and Height become the
// cut rectangle's and Pixels exactly its Width * Height words; 0 x 0 when
// none of it is inside. Transparent is kept; Alpha is emptied, the taken
// pixels being opaque. The image's storage is allocated as needed, at most
// one screen of it.
void GetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tImage& image);
// The same in screen coordinates, the rectangle cut to the screen only.
void DrawGetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tImage& image);
// Puts image with its top-left pixel at (x, y), viewport coordinates, each
// pixel combined with the one under it by mode and mixed by its opacity (the
// rule above, with alpha as the call's alpha, 255 in the form without it);
// clipped to the viewport and the screen. An image that is not valid, or a
// mode outside tPutMode, draws nothing. Only the rows and columns that reach
// the viewport cost time.
void PutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode) noexcept;
void PutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode, int32_t alpha) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawPutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode) noexcept;
void DrawPutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode, int32_t alpha) noexcept;

// ---------------------------------------------------------------------------
// Sprites: a part of an image, flipped, turned, scaled and rotated
// ---------------------------------------------------------------------------

// The flips and quarter turns, as three bits applied to the position (u, v)
// of a pixel in the turned picture, w' x h' pixels (the part's w x h, or h x w
// when kTurnSwap is set), to find the part's pixel it shows: first u := w' -
// 1 - u where bit 0 is set, then v := h' - 1 - v where bit 1 is, then the
// part's pixel is (u, v), or (v, u) where bit 2 is.
enum class tTurn : uint8_t {
  kNone = 0,
  kFlipX = 1,           // mirrored left to right
  kFlipY = 2,           // mirrored top to bottom
  kTurn180 = 3,         // both: half a turn
  kTurnSwap = 4,        // rows become columns: the picture mirrored about its diagonal
  kTurn90 = 5,          // a quarter turn clockwise: the part's top row becomes the right column
  kTurn270 = 6,         // a quarter turn anticlockwise: the top row becomes the left column
  kTurnSwapFlipped = 7  // mirrored about the other diagonal
};

// How PutSprite and RotateSprite draw an image. The part is the rectangle of
// Width x Height pixels from pixel (Left, Top) of the image, cut to the image
// (the defaults take all of it); it is turned by Turn, then scaled to
// ScaledWidth x ScaledHeight (0 keeps the turned size; a negative size draws
// nothing) by nearest neighbour: picture pixel (u, v) of a W x H picture
// shows the turned part's pixel (floor((2u + 1) * w' / (2W)), floor((2v + 1)
// * h' / (2H))), the one under its centre. Each pixel is then combined by
// Mode and mixed by its opacity with Alpha as the call's alpha, as PutImage
// does, Alpha values and the Transparent colour following their pixels.
struct tSprite {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = INT32_MAX;
  int32_t Height = INT32_MAX;
  tTurn Turn = tTurn::kNone;
  int32_t ScaledWidth = 0;
  int32_t ScaledHeight = 0;
  tPutMode Mode = tPutMode::kCopy;
  int32_t Alpha = 255;
};

// Draws image as sprite says, the picture's top-left pixel at (x, y),
// viewport coordinates; clipped to the viewport and the screen. PutSprite(x,
// y, image, {.Mode = m}) is PutImage(x, y, image, m). An image that is not
// valid, an empty part, a Turn or Mode outside their lists draws nothing; only
// the rows and columns that reach the viewport cost time, at any scale.
void PutSprite(int32_t x, int32_t y, const tImage& image, const tSprite& sprite) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawPutSprite(int32_t x, int32_t y, const tImage& image, const tSprite& sprite) noexcept;

// Draws the picture that PutSprite would (W x H pixels), rotated by angle
// degrees clockwise about its centre, which lies at (cx, cy), viewport
// coordinates; clipped to the viewport and the screen. The rule, in integers
// after two roundings: c = round(65536 * cos(angle)) and s = round(65536 *
// sin(angle)), the angle taken modulo 360 and quarter turns exact (c, s = 0
// or 65536 or -65536). The unrotated picture would have its top-left at
// (left, top) = (cx - floor(W / 2), cy - floor(H / 2)). Screen pixel (px, py),
// whose centre lies at ex = 2 * (px - left) + 1 - W, ey = 2 * (py - top) + 1 -
// H half-pixels from the picture's centre, shows picture pixel
//   u = floor((c * ex + s * ey + 65536 * W) / 131072),
//   v = floor((c * ey - s * ex + 65536 * H) / 131072)
// where 0 <= u < W and 0 <= v < H, and is left alone elsewhere. Angle 0
// draws what PutSprite at (left, top) does. A NaN or infinite angle draws
// nothing; the cost grows with the pixels drawn, not with W and H.
void RotateSprite(int32_t cx, int32_t cy, const tImage& image, const tSprite& sprite, double angle) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawRotateSprite(int32_t cx, int32_t cy, const tImage& image, const tSprite& sprite, double angle) noexcept;

// ---------------------------------------------------------------------------
// Palette images
// ---------------------------------------------------------------------------

// 256 colour words, one for each 8-bit index.
using tPalette = std::array<tColor, 256>;

// An 8-bit image: Width x Height palette indices, row by row from the top,
// in Pixels, drawn through the palette that each call is given, so that a
// palette changed between frames recolours it (palette cycling). Transparent
// is the index that tPutMode::kTransparent skips. Valid when Width >= 0,
// Height >= 0 and Pixels holds at least Width * Height indices.
struct tImage8 {
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Transparent = 0;
  std::vector<uint8_t> Pixels;

  // Whether the image is valid, as above.
  [[nodiscard]] bool Valid() const noexcept {
    return Width >= 0 && Height >= 0 && static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) <= Pixels.size();
  }
};

// Puts image with its top-left pixel at (x, y), viewport coordinates, as
// PutImage puts the image of colour words palette[index] (at the call's
// alpha, 255 in the form without it), except that kTransparent skips the
// pixels whose index is the image's Transparent, whatever colour the palette
// gives it; clipped to the viewport and the screen. An image that is not
// valid, or a mode outside tPutMode, draws nothing.
void PutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode) noexcept;
void PutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode,
               int32_t alpha) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawPutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode) noexcept;
void DrawPutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode,
                   int32_t alpha) noexcept;

// ---------------------------------------------------------------------------
// Tile maps
// ---------------------------------------------------------------------------

// A grid of Columns x Rows cells, row by row from the top, each holding in
// Tiles the number of a tile of a sheet: an image cut into TileWidth x
// TileHeight tiles, floor(Width / TileWidth) across and floor(Height /
// TileHeight) down, numbered from 0 left to right and then down, so tile k's
// top-left is pixel ((k mod across) * TileWidth, (k div across) * TileHeight)
// of the sheet. A number outside 0 .. across * down - 1 is an empty cell. A
// map is valid when Columns >= 0, Rows >= 0, TileWidth >= 1, TileHeight >= 1
// and Tiles holds at least Columns * Rows numbers.
struct tTileMap {
  int32_t Columns = 0;
  int32_t Rows = 0;
  int32_t TileWidth = 16;
  int32_t TileHeight = 16;
  std::vector<int32_t> Tiles;

  // Whether the map is valid, as above.
  [[nodiscard]] bool Valid() const noexcept {
    return Columns >= 0 && Rows >= 0 && TileWidth >= 1 && TileHeight >= 1 &&
           static_cast<uint64_t>(Columns) * static_cast<uint64_t>(Rows) <= Tiles.size();
  }
};

// Draws map with the top-left of its cell (0, 0) at (x, y), viewport
// coordinates, so cell (i, j) lies at (x + i * TileWidth, y + j * TileHeight):
// each cell's tile of sheet, as PutImage puts an image of that tile, in mode,
// mixed by alpha (255 in the form without it); clipped to the viewport and
// the screen. Scrolling is a change of x and y by any number of pixels. A map
// or sheet that is not valid, or a mode outside tPutMode, draws nothing; only
// the cells that reach the viewport cost time.
void PutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode) noexcept;
void PutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode, int32_t alpha) noexcept;
// The same in screen coordinates, cut to the screen only.
void DrawPutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode) noexcept;
void DrawPutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode,
                    int32_t alpha) noexcept;

}  // namespace graphics
