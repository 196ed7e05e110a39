// The graphics unit: a 640 x 480 frame buffer of 16-bit 5:6:5 colour words in
// ordinary memory, the drawing procedures that write into it, the presentation
// that copies it to the emulated VBE adapter, and 8 x 16 bitmap text.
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

#include "screen.h"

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

// The unit's start-up as a program runs it first thing: ResetDefaults, then
// InitText. A missing or unreadable font file stops the program.
void StartGraphicsUnit();

// ---------------------------------------------------------------------------
// Video mode and frame presentation (the emulated VBE adapter)
// ---------------------------------------------------------------------------

// The adapter's 64 KB video window at A0000h as 32-bit words: a store to word j
// lands in video memory at byte (window position * 65536) + 4 * j.
using tScreen = std::array<int32_t, 16384>;

// Switches the adapter to VBE mode 111h (640 x 480, 65,536 colours).
void InitGraph();
// Switches the adapter back to 80 x 25 colour text mode 03h.
void CloseGraph();
// Moves window A to position bank (in 64 KB units); a position outside video
// memory is ignored.
void SetBank(int16_t bank);
// Returns at the start of the next vertical retrace.
void Sync();
// Fills the whole screen with BC after the retrace wait; Buf is unchanged.
void ClearScreen();
// Copies all of Buf to the screen after the retrace wait, one 64 KB window
// position at a time (positions 0 to 9).
void OutputToScreen();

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
inline void DrawPoly(int32_t n, std::initializer_list<tPoint> p) noexcept { DrawPoly(n, std::span(p)); }

// The same outline through DrawLine: screen coordinates, no viewport clipping.
// Edges that leave the screen are cut to it as DrawLine cuts them.
void DrawDrawPoly(int32_t n, const tPoint* p) noexcept;
void DrawDrawPoly(int32_t n, std::span<const tPoint> p) noexcept;
inline void DrawDrawPoly(int32_t n, std::initializer_list<tPoint> p) noexcept { DrawDrawPoly(n, std::span(p)); }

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
inline void DrawFillPoly(int16_t n, std::initializer_list<tPoint> p) noexcept { DrawFillPoly(n, std::span(p)); }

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
inline void FillPoly(int16_t n, std::initializer_list<tPoint> p) noexcept { FillPoly(n, std::span(p)); }

// ---------------------------------------------------------------------------
// Bitmap font
// ---------------------------------------------------------------------------

// 256 glyphs of 16 row bytes, row 0 at the top, bit 7 the leftmost pixel.
using tTextMassiv = std::array<std::array<uint8_t, 16>, 256>;

extern tTextMassiv TextMassiv;  // the font table, filled by InitText

// The file InitText reads, by its bare name in the current directory.
inline constexpr const char* kFontFileName = "font.ftb";

// Loads "font.ftb" from the current directory into TextMassiv: byte 16 * c + r
// of the file is row r of glyph c; positions at or past the end of a short
// file become 1Ah, bytes past 4096 are never read. A failed open, read or
// close stops the program with the run-time error derived from the system's
// error code (2 when the file is missing, 5 when access is denied or the name
// is a directory); the report says which directory it looked in and where the
// installed copy of the font is.
void InitText();

// For programs that build on the library and may run from anywhere (the
// design's programs call InitText): InitTextFrom reads the font as InitText
// does, from path, absolute or relative to the current directory, and stops
// the program the same way when it cannot; InitTextBuiltIn fills TextMassiv
// from the copy of font.ftb compiled into the library and needs no file.
void InitTextFrom(const std::string& path);
void InitTextBuiltIn() noexcept;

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

}  // namespace graphics
