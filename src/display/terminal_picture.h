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
// Grid text: given the font (the font table: 256 glyphs of 16 row bytes, bit
// 7 the leftmost pixel) and a terminal of at least 80 x 30 cells, a frame in
// which every 8 x 16 cell of the text grid shows one colour, or two colours
// in the pattern of one of the font's glyphs (either colour the glyph's), is
// sent as the grid's 80 x 30 characters instead, centred: each cell the
// glyph's code page 437 character in Unicode (a one-colour cell a space), in
// its two colours, so that a text-mode program's screen reads and copies as
// text. Every other frame is the picture; a frame that switches between the
// two clears the terminal first.
//
// Changes only: the picture remembers what the terminal shows and sends the
// cells that differ, each run of changed cells after one cursor move, and a
// colour only where it differs from the one set last; a frame that changes
// nothing sends nothing. A new size or colour form (or Forget) clears the
// terminal in its default colours first and sends every cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <raster/screen.h>

namespace display {

enum class TerminalColours { kTrueColour, kPalette256 };

// The font table as the graphics unit keeps it (graphics::tTextMassiv).
using GridFont = std::array<std::array<uint8_t, 16>, 256>;

// One cell of the text grid read from the screen: a code page 437 code and
// its colours (0x00RRGGBB).
struct GridCell {
  uint8_t code = 0x20;
  uint32_t foreground = 0, background = 0;
  bool operator==(const GridCell&) const = default;
};

// The 80 x 30 cells of the text grid, row-major, when the screen shows
// nothing but grid text in font (as above); false when it shows anything
// else. A glyph's pattern is looked for with the top-left pixel's colour as
// the background first; of codes with the same pattern, the lowest from 20h
// up is taken, then the lowest below it.
[[nodiscard]] bool ReadTextGrid(std::span<const std::byte, graphics::kScreenBytes> screen, const GridFont& font,
                                std::vector<GridCell>& cells);

// The Unicode character of a code page 437 code (00h as a space).
[[nodiscard]] char32_t CodePage437(uint8_t code);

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
  // screen, given what it shows after the frames sent before; as grid text
  // where font is given and the frame is grid text.
  void Encode(std::span<const std::byte, graphics::kScreenBytes> screen, int columns, int rows,
              TerminalColours colours, std::string& out, const GridFont* font = nullptr);

  // Where the picture or the text grid lies: for the grid, 80 x 30 cells.
  [[nodiscard]] const TerminalFit& Fit() const { return fit_; }
  [[nodiscard]] bool ShowsText() const { return text_; }

 private:
  // A cell as sent: its character and colours, 0x00RRGGBB or palette
  // indices (the foreground the upper half block's top half); a space has
  // its background as foreground too.
  struct Cell {
    uint32_t foreground = 0, background = 0;
    char32_t character = U' ';
    bool operator==(const Cell&) const = default;
  };

  void Start(int columns, int rows, TerminalColours colours, bool text, std::string& out);
  void EncodeCells(const std::vector<Cell>& cells, std::string& out);

  bool known_ = false;
  bool text_ = false;  // the terminal shows the text grid
  int columns_ = 0, rows_ = 0;
  TerminalColours colours_ = TerminalColours::kTrueColour;
  TerminalFit fit_;
  std::vector<Cell> shown_;
  std::vector<bool> shown_known_;
};

}  // namespace display
