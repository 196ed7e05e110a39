// Text as the rule states it: a cell is 8 x 16 opaque pixels straight from
// its glyph's row bytes, bit 7 of a row the leftmost pixel, set bits in the
// ink, clear bits on the paper. One painter for the expected cells of every
// test, the reference of the whole unit and the example's picture, and one
// made-up font that tells every code apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <raster/core.h>

namespace reference {

// The 16 row bytes of a glyph, row 0 at the top.
using Glyph = std::span<const uint8_t, 16>;

// Each pixel of glyph's cell and the colour it shows, as visit(dx, dy, colour)
// with (dx, dy) from the cell's top-left pixel.
template <typename Visit>
void ForEachCellPixel(Glyph glyph, graphics::tColor ink, graphics::tColor paper, Visit visit) {
  for (size_t dy = 0; dy < 16; ++dy)
    for (size_t dx = 0; dx < 8; ++dx) visit(dx, dy, ((glyph[dy] >> (7 - dx)) & 1) != 0 ? ink : paper);
}

// Paints glyph's cell with its top-left pixel at (x0, y0); the cell lies on
// the screen.
inline void PaintCell(graphics::tBuf& frame, int64_t x0, int64_t y0, Glyph glyph, graphics::tColor ink,
                      graphics::tColor paper) {
  ForEachCellPixel(glyph, ink, paper, [&](size_t dx, size_t dy, graphics::tColor colour) {
    frame[static_cast<size_t>(y0) + dy][static_cast<size_t>(x0) + dx] = colour;
  });
}

// Whether the cell with its top-left pixel at (x0, y0) shows glyph, pixel for
// pixel, in ink on paper.
[[nodiscard]] inline bool CellShows(const graphics::tBuf& frame, int64_t x0, int64_t y0, Glyph glyph,
                                    graphics::tColor ink, graphics::tColor paper) {
  bool shows = true;
  ForEachCellPixel(glyph, ink, paper, [&](size_t dx, size_t dy, graphics::tColor colour) {
    shows = shows && frame[static_cast<size_t>(y0) + dy][static_cast<size_t>(x0) + dx] == colour;
  });
  return shows;
}

// TextMassiv := a made-up font. Row 0 of glyph c holds c, so a cell tells
// which code it shows and no two glyphs are alike; the other rows vary with
// the code and the row, so that a misplaced row shows.
inline void LoadMadeUpFont() {
  for (size_t c = 0; c < 256; ++c)
    for (size_t r = 0; r < 16; ++r)
      graphics::TextMassiv[c][r] = static_cast<uint8_t>(r == 0 ? c : (c * 7 + r * 29) ^ (r << 3));
}

}  // namespace reference
