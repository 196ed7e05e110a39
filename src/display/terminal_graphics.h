// The screen for a terminal that shows pictures of its own, asked for and
// not guessed: kGraphicsQuery asks whether it takes the kitty graphics
// protocol and, through the device attributes (4: sixel), whether it takes
// sixel images. Pure: no I/O; the terminal display writes the query, reads
// the answers and writes the frames.
//
// Kitty: the whole frame as a PNG picture (8-bit RGB, as a snapshot holds
// it), in base64 chunks of 4,096 bytes, as image 1 placed at the picture's
// cells (terminal_picture.h's fit), which the terminal scales it into,
// replacing the one before; quiet (q=2), so the terminal answers nothing.
//
// Sixel: an image of exactly the picture's cells in the terminal's pixels
// (W x H = the fit's columns and rows times the cell's pixels; the terminal
// display fits it above the last row, which the cursor moves to after the
// image, so that the terminal does not scroll); image pixel
// (i, j) is the screen pixel at its centre, (floor((2i + 1) * 640 / 2W),
// floor((2j + 1) * 480 / 2H)), in the nearest colour of the 256-colour
// palette's cube and greys (NearestPaletteColour), whose registers are its
// indices, defined in percent rounded to nearest, only the colours used.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <raster/screen.h>
#include "display/terminal_picture.h"

namespace display {

// A query of the kitty protocol (a 1 x 1 picture, only asked about), then
// two of the terminal's capabilities by XTGETTCAP, RGB and Tc (either says
// it takes 24-bit colour, which COLORTERM does not reach over SSH), followed
// by the primary device attributes request, which every terminal answers: a
// terminal answers the questions it knows in order, so before the last.
inline constexpr std::string_view kGraphicsQuery =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\\x1b[c";
// The kitty pictures deleted, for the terminal's return to the shell.
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// What the terminal answered to kGraphicsQuery, read from the front of bytes.
struct GraphicsAnswer {
  bool complete = false;  // the device attributes came: nothing more will
  bool kitty = false;     // the kitty query was answered OK
  bool sixel = false;     // the device attributes include 4
  bool true_colour = false;  // XTGETTCAP found RGB or Tc (answered 1+r with the name)
  size_t used = 0;        // the answers' bytes at the front of bytes
};
[[nodiscard]] GraphicsAnswer ReadGraphicsAnswer(std::string_view bytes);

// Appends the bytes that show screen as kitty image 1 at fit's cells.
void EncodeKittyFrame(std::span<const std::byte, graphics::kScreenBytes> screen, const TerminalFit& fit,
                      std::string& out);

// Appends the bytes that show screen as a sixel image over fit's cells of
// cell_width x cell_height pixels.
void EncodeSixelFrame(std::span<const std::byte, graphics::kScreenBytes> screen, const TerminalFit& fit,
                      int cell_width, int cell_height, std::string& out);

// The colour of register n (a palette index from 16) as 0x00RRGGBB.
[[nodiscard]] uint32_t PaletteColour(uint8_t n);

}  // namespace display
