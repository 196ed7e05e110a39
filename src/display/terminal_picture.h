// The emulated screen as a text terminal shows it, encoded to the terminal's
// escape sequences with no I/O of its own (the terminal display writes the
// bytes). Each character cell shows two picture pixels one above the other:
// the upper half block U+2580 in the top one's colour (foreground) on the
// bottom one's (background), or a space in the background colour where the
// two are equal.
//
// Fit: with a half cell taken as square, the picture keeps 4:3 and is as
// large as the terminal allows, W x H half cells (W columns, H / 2 rows),
// never beyond 640 x 480: W = min(columns, 640), H = floor(W * 3 / 4); where
// H > 2 x rows, H = 2 x rows and W = floor(H * 4 / 3); then H is made even
// (rounded down). It is centred, the odd cell left over going right and down.
//
// Filter: a box average. Half cell (i, j) is the mean of the source pixels
// (x, y) with floor(x * W / 640) = i and floor(y * H / 480) = j, each channel
// widened to 8 bits by bit replication first (as a snapshot holds it), the
// mean of each channel rounded half up (sum + n / 2) / n.
//
// Colours: 24-bit (SGR 38;2 and 48;2), or where the terminal has no true
// colour the nearest of the 256-colour palette's 6 x 6 x 6 cube and its 24
// greys (SGR 38;5 and 48;5), nearest by the sum of squared channel
// differences, the cube on a tie.
//
// Changes only: the picture remembers what the terminal shows and sends the
// cells that differ, each run of changed cells after one cursor move, and a
// colour only where it differs from the one set last; a frame that changes
// nothing sends nothing. A new size or colour form (or Forget) clears the
// terminal in its default colours first and sends every cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <raster/screen.h>

namespace display {

enum class TerminalColours { kTrueColour, kPalette256 };

// Where the picture lies on the terminal, in cells counted from 0.
struct TerminalFit {
  int left = 0, top = 0;        // the picture's first column and row
  int columns = 0, rows = 0;    // its size in cells: W = columns, H = 2 x rows
};

[[nodiscard]] TerminalFit FitToTerminal(int terminal_columns, int terminal_rows);

// The picture's half cells by the box filter, row-major, W x H of them, as
// 0x00RRGGBB.
[[nodiscard]] std::vector<uint32_t> ScaleForTerminal(std::span<const std::byte, graphics::kScreenBytes> screen,
                                                     const TerminalFit& fit);

// The index of the 256-colour palette nearest to rgb (0x00RRGGBB), from 16
// to 255.
[[nodiscard]] uint8_t NearestPaletteColour(uint32_t rgb);

// The screen pixel that a terminal cell (counted from 0) stands for: the
// centre of the source pixels of the cell's two halves, floor((2i + 1) * 640
// / 2W) and floor((2r + 1) * 480 / 2R) for column i and row r of the picture;
// cells beside the picture give the nearest edge pixel.
struct ScreenPoint {
  int x = 0, y = 0;
};
[[nodiscard]] ScreenPoint TerminalCellToScreen(const TerminalFit& fit, int column, int row);

class TerminalPicture {
 public:
  // The terminal no longer shows what was sent (it was given back to the
  // shell meanwhile, or resized): the next frame clears it and sends all.
  void Forget() { known_ = false; }

  // Appends to out the bytes that make a terminal of columns x rows show
  // screen, given what it shows after the frames sent before.
  void Encode(std::span<const std::byte, graphics::kScreenBytes> screen, int columns, int rows,
              TerminalColours colours, std::string& out);

  [[nodiscard]] const TerminalFit& Fit() const { return fit_; }

 private:
  // A cell's two colours as sent: 0x00RRGGBB, or a palette index.
  struct Cell {
    uint32_t top = 0, bottom = 0;
    bool operator==(const Cell&) const = default;
  };

  void Start(int columns, int rows, TerminalColours colours, std::string& out);

  bool known_ = false;
  int columns_ = 0, rows_ = 0;
  TerminalColours colours_ = TerminalColours::kTrueColour;
  TerminalFit fit_;
  std::vector<Cell> shown_;
  std::vector<bool> shown_known_;
};

}  // namespace display
