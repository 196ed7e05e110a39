/*
 * Draws a screen in a terminal as coloured character cells, sending only the cells that changed.
 * Encode first tries to read the screen as an 80 x 30 grid of font glyphs and shows those as text;
 * failing that, it averages the screen down to two colours a cell, drawn as half blocks. Start
 * clears the terminal and forgets the shown cells when the size, the colours or the kind of
 * picture changes. EncodeCells then compares the new cells with shown_ and updates it while
 * appending, so the bytes in out have to reach the terminal whole and in order, or shown_ no
 * longer matches it.
 */
#include "display/terminal_picture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "png/rgb565.h"

namespace display {
namespace {

using graphics::kScreenHeight;
using graphics::kScreenWidth;

// The foreground paints the upper half of the cell and the background the lower, so one cell shows
// two pixels, one above the other.
constexpr char32_t kUpperHalfBlock = U'\u2580';
// 80 cells of 8 pixels and 30 of 16 cover the 640 x 480 screen exactly.
constexpr int kGridColumns = 80, kGridRows = 30, kCellWidth = 8, kCellHeight = 16;

// Code page 437's characters: the symbols of the control codes (00h a
// space), ASCII, then 7Fh to FFh.
constexpr std::u16string_view kCodePage437Low = u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u16string_view kCodePage437High =
    u"⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// 81h is the count from 7Fh to FFh; with both sizes fixed, CodePage437 has an entry for every
// code.
static_assert(kCodePage437Low.size() == 0x20 && kCodePage437High.size() == 0x81);
constexpr std::string_view kClear = "\x1b[0m\x1b[2J";          // default colours, then erase all
// The 256-colour palette: a 6 x 6 x 6 cube from index 16, 24 greys from 232.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreys = 24;

int channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

// A tie keeps the lower level, as the comparison is strict: 115 is 20 away from both 95 and 135
// and gives 95.
size_t nearest_cube_level(int value) {
  size_t best = 0;
  for (size_t k = 1; k < kCubeLevels.size(); ++k)
    if (std::abs(value - kCubeLevels[k]) < std::abs(value - kCubeLevels[best])) best = k;
  return best;
}

int squared_distance(uint32_t rgb, int r, int g, int b) {
  const int dr = channel(rgb, 16) - r, dg = channel(rgb, 8) - g, db = channel(rgb, 0) - b;
  return dr * dr + dg * dg + db * db;
}

void append_number(std::string& out, uint32_t value) {
  std::array<char, 12> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// ";2;R;G;B" or ";5;N" after 38 or 48.
void append_colour(std::string& out, TerminalColours colours, uint32_t value) {
  if (colours == TerminalColours::kPalette256) {
    out += ";5;";
    append_number(out, value);
    return;
  }
  out += ";2;";
  append_number(out, value >> 16 & 0xFF);
  out += ';';
  append_number(out, value >> 8 & 0xFF);
  out += ';';
  append_number(out, value & 0xFF);
}

// One SGR sequence that sets what differs of the foreground and background.
void append_colours(std::string& out, TerminalColours colours, std::optional<uint32_t> foreground,
                    std::optional<uint32_t> background) {
  // Without this return, an unchanged pair would send "ESC [ m", which resets the colours instead
  // of keeping them.
  if (!foreground && !background) return;
  out += "\x1b[";
  if (foreground) {
    out += "38";
    append_colour(out, colours, *foreground);
  }
  if (background) {
    out += foreground ? ";48" : "48";
    append_colour(out, colours, *background);
  }
  out += 'm';
}

// Handles characters up to U+FFFF, which covers the half block and code page 437. U+2580 becomes
// E2h 96h 80h.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

uint16_t pixel_at(std::span<const std::byte, graphics::kScreenBytes> screen, int x, int y) {
  uint16_t pixel;
  std::memcpy(&pixel, screen.data() + 2 * (static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)),
              sizeof pixel);
  return pixel;
}

// The cell at (cx, cy) of the grid as text, or nothing when it is not.
std::optional<GridCell> read_cell(std::span<const std::byte, graphics::kScreenBytes> screen, int cx, int cy,
                                  const std::unordered_map<std::string, uint8_t>& codes) {
  const int left = cx * kCellWidth, top = cy * kCellHeight;
  // Two colours can make a glyph either way round, so a is just the first pixel's colour and b the
  // first one that differs; the lookups below decide which is the foreground. A third colour means
  // the cell is not text.
  const uint16_t a = pixel_at(screen, left, top);
  std::optional<uint16_t> b;
  std::string with_b(kCellHeight, '\0');  // the pattern of b, a glyph's rows
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x) {
      const uint16_t p = pixel_at(screen, left + x, top + y);
      if (p == a) continue;
      if (!b) b = p;
      if (p != *b) return std::nullopt;
      // The leftmost pixel is the highest bit, as in the font's rows: x = 3 sets 10h.
      with_b[static_cast<size_t>(y)] = static_cast<char>(with_b[static_cast<size_t>(y)] | 0x80 >> x);
    }
  // A cell of one colour has no pattern to look up, so it counts as a space.
  if (!b) return GridCell{0x20, Rgb888(a), Rgb888(a)};
  if (const auto found = codes.find(with_b); found != codes.end()) return GridCell{found->second, Rgb888(*b), Rgb888(a)};
  // If b's pixels are no glyph, a's may be: this is the case where the glyph covers the top left
  // pixel, so a is the foreground.
  std::string with_a = with_b;
  for (char& row : with_a) row = static_cast<char>(~row);
  if (const auto found = codes.find(with_a); found != codes.end()) return GridCell{found->second, Rgb888(a), Rgb888(*b)};
  return std::nullopt;
}

void append_cursor_move(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, static_cast<uint32_t>(row + 1));
  out += ';';
  append_number(out, static_cast<uint32_t>(column + 1));
  out += 'H';
}

}  // namespace

// Works in half cells, taken as square, to keep the picture 4:3. For 80 x 24 the full width would
// need 60 half rows where 48 fit, so the height becomes 48 and the width 64: 24 rows with 8
// columns free on the left.
TerminalFit FitToTerminal(int terminal_columns, int terminal_rows) {
  int width = std::min(terminal_columns, kScreenWidth);
  int height = width * 3 / 4;
  if (height > 2 * terminal_rows) {
    height = 2 * terminal_rows;
    width = height * 4 / 3;
  }
  // A cell holds two half rows, so an odd height loses one: 90 columns give 67, then 66, so 33
  // rows.
  height -= height % 2;
  if (width <= 0 || height <= 0) return {};
  TerminalFit fit;
  fit.columns = width;
  fit.rows = height / 2;
  fit.left = (terminal_columns - width) / 2;
  fit.top = (terminal_rows - fit.rows) / 2;
  return fit;
}

// Each half cell gets the average of the screen pixels that fall into it. The fit must be no finer
// than the screen, as FitToTerminal ensures with its limit of 640 columns; otherwise some half
// cell would have no pixels and n below would be 0.
std::vector<uint32_t> ScaleForTerminal(std::span<const std::byte, graphics::kScreenBytes> screen,
                                       const TerminalFit& fit) {
  const int width = fit.columns, height = 2 * fit.rows;
  if (width <= 0 || height <= 0) return {};
  std::array<int, kScreenWidth> column_of;
  std::vector<uint32_t> columns_wide(static_cast<size_t>(width), 0);
  for (int x = 0; x < kScreenWidth; ++x) {
    // The columns differ in width when the division is not even, so they are counted: at width
    // 150, column 0 takes pixels 0 to 4 and column 1 only 5 to 8.
    column_of[static_cast<size_t>(x)] = x * width / kScreenWidth;
    ++columns_wide[static_cast<size_t>(column_of[static_cast<size_t>(x)])];
  }
  std::vector<uint32_t> halves(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::vector<uint32_t> sums(3 * static_cast<size_t>(width));
  std::array<uint32_t, kScreenWidth> row_rgb;
  int y = 0;
  for (int j = 0; j < height; ++j) {
    std::fill(sums.begin(), sums.end(), 0);
    uint32_t rows_tall = 0;
    // y runs on from one half row to the next, so each screen row is widened once. Even the sum of
    // the whole screen, 640 * 480 * 255, fits in 32 bits.
    for (; y < kScreenHeight && y * height / kScreenHeight == j; ++y, ++rows_tall) {
      WidenRow(screen.data() + static_cast<size_t>(y) * kScreenWidth * 2, row_rgb.data(), kScreenWidth);
      for (int x = 0; x < kScreenWidth; ++x) {
        uint32_t* sum = &sums[3 * static_cast<size_t>(column_of[static_cast<size_t>(x)])];
        const uint32_t rgb = row_rgb[static_cast<size_t>(x)];
        sum[0] += rgb >> 16 & 0xFF;
        sum[1] += rgb >> 8 & 0xFF;
        sum[2] += rgb & 0xFF;
      }
    }
    for (int i = 0; i < width; ++i) {
      // Adding n / 2 before dividing by the pixel count rounds each channel to nearest.
      const uint32_t n = columns_wide[static_cast<size_t>(i)] * rows_tall;
      const uint32_t* sum = &sums[3 * static_cast<size_t>(i)];
      halves[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] =
          (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
    }
  }
  return halves;
}

// The squared distance is a sum over the channels, so the nearest level of each channel gives the
// nearest cube colour; only the greys need a search. A grey must be strictly nearer to win.
// 808080h is 147 away from cube colour 102 (135, 135, 135) but equals grey 12, so it gives 244.
// The result is never below 16.
uint8_t NearestPaletteColour(uint32_t rgb) {
  const size_t r = nearest_cube_level(channel(rgb, 16)), g = nearest_cube_level(channel(rgb, 8)),
               b = nearest_cube_level(channel(rgb, 0));
  int best = kCubeStart + static_cast<int>(36 * r + 6 * g + b);
  int best_distance = squared_distance(rgb, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  for (int k = 0; k < kGreys; ++k) {
    const int level = 8 + 10 * k;
    const int distance = squared_distance(rgb, level, level, level);
    if (distance < best_distance) {
      best = kGreyStart + k;
      best_distance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

char32_t CodePage437(uint8_t code) {
  if (code < 0x20) return kCodePage437Low[code];
  if (code < 0x7F) return code;
  return kCodePage437High[code - 0x7F];
}

// On false, cells holds only the cells read before the one that failed, so it is of use only on
// true.
bool ReadTextGrid(std::span<const std::byte, graphics::kScreenBytes> screen, const GridFont& font,
                  std::vector<GridCell>& cells) {
  std::unordered_map<std::string, uint8_t> codes;
  for (int k = 0; k < 256; ++k) {
    // Starts at the space and wraps after FFh to the control codes. emplace keeps the first code
    // of a pattern, so where glyphs look the same the printable code wins over the control code.
    const auto code = static_cast<uint8_t>(0x20 + k);
    const auto& glyph = font[code];
    codes.emplace(std::string(reinterpret_cast<const char*>(glyph.data()), glyph.size()), code);
  }
  cells.clear();
  for (int cy = 0; cy < kGridRows; ++cy)
    for (int cx = 0; cx < kGridColumns; ++cx) {
      const std::optional<GridCell> cell = read_cell(screen, cx, cy, codes);
      if (!cell) return false;
      cells.push_back(*cell);
    }
  return true;
}

ScreenPoint TerminalCellToScreen(const TerminalFit& fit, int column, int row) {
  // An empty fit has to leave here, or clamp would get an upper bound below its lower one and the
  // division a zero.
  if (fit.columns <= 0 || fit.rows <= 0) return {};
  // Cells in the margin count as the nearest cell of the picture. With 64 columns from 8, column
  // 40 is i = 32 and its centre is x = 65 * 640 / 128 = 325.
  const int i = std::clamp(column - fit.left, 0, fit.columns - 1);
  const int r = std::clamp(row - fit.top, 0, fit.rows - 1);
  return {(2 * i + 1) * kScreenWidth / (2 * fit.columns), (2 * r + 1) * kScreenHeight / (2 * fit.rows)};
}

void TerminalPicture::Start(int columns, int rows, TerminalColours colours, bool text, std::string& out) {
  known_ = true;
  text_ = text;
  columns_ = columns;
  rows_ = rows;
  colours_ = colours;
  fit_ = text ? TerminalFit{(columns - kGridColumns) / 2, (rows - kGridRows) / 2, kGridColumns, kGridRows}
              : FitToTerminal(columns, rows);
  const size_t cells = static_cast<size_t>(fit_.columns) * static_cast<size_t>(fit_.rows);
  shown_.assign(cells, Cell{});
  // No cell counts as known after the clear, so the next EncodeCells sends every one, even those
  // equal to a default Cell.
  shown_known_.assign(cells, false);
  out += kClear;
}

void TerminalPicture::Encode(std::span<const std::byte, graphics::kScreenBytes> screen, int columns, int rows,
                             TerminalColours colours, std::string& out, const GridFont* font) {
  std::vector<GridCell> grid;
  // The grid is read last, only when there is a font and room for all 80 x 30 cells. A single cell
  // that is no glyph turns the whole frame into half blocks.
  const bool text =
      font != nullptr && columns >= kGridColumns && rows >= kGridRows && ReadTextGrid(screen, *font, grid);
  // Has to come before the cells are made, since Start sets the fit_ that the scaling uses and the
  // size of shown_.
  if (!known_ || columns != columns_ || rows != rows_ || colours != colours_ || text != text_)
    Start(columns, rows, colours, text, out);
  // Cells are kept in the colours as sent, so a change that lands on the same palette index sends
  // nothing.
  const auto as_sent = [&](uint32_t rgb) {
    return colours == TerminalColours::kPalette256 ? uint32_t{NearestPaletteColour(rgb)} : rgb;
  };
  // A cell of one colour is a space in it.
  const auto cell_of = [](uint32_t foreground, uint32_t background, char32_t character) {
    // Gives cells that look the same the same value: a foreground that cannot be seen would
    // otherwise make a cell differ and be sent again.
    return foreground == background || character == U' ' ? Cell{background, background, U' '}
                                                        : Cell{foreground, background, character};
  };
  std::vector<Cell> cells;
  if (text) {
    for (const GridCell& g : grid) cells.push_back(cell_of(as_sent(g.foreground), as_sent(g.background), CodePage437(g.code)));
  } else {
    // Cell row r takes half rows 2r for the foreground and 2r + 1 for the background.
    const std::vector<uint32_t> halves = ScaleForTerminal(screen, fit_);
    const size_t width = static_cast<size_t>(fit_.columns);
    for (size_t r = 0; r < static_cast<size_t>(fit_.rows); ++r)
      for (size_t c = 0; c < width; ++c)
        cells.push_back(cell_of(as_sent(halves[2 * r * width + c]), as_sent(halves[(2 * r + 1) * width + c]),
                                kUpperHalfBlock));
  }
  EncodeCells(cells, out);
}

// cells must hold one entry for each cell of fit_, row by row, as shown_ does.
void TerminalPicture::EncodeCells(const std::vector<Cell>& cells, std::string& out) {
  // The colours and the cursor as this frame's bytes leave them.
  std::optional<uint32_t> foreground, background;
  // No cell is at -1, so the first one sent always moves the cursor; likewise the empty colours
  // make it set its own. A frame thus relies on nothing the terminal was left with.
  int next_row = -1, next_column = -1;
  for (int r = 0; r < fit_.rows; ++r)
    for (int c = 0; c < fit_.columns; ++c) {
      const size_t at = static_cast<size_t>(r) * static_cast<size_t>(fit_.columns) + static_cast<size_t>(c);
      const Cell& cell = cells[at];
      if (shown_known_[at] && shown_[at] == cell) continue;
      // Writing a character moves the cursor one to the right, so a run of changed cells needs one
      // move. A new row always gets its own, so nothing depends on line wrapping.
      if (r != next_row || c != next_column) append_cursor_move(out, fit_.top + r, fit_.left + c);
      const bool space = cell.character == U' ';
      append_colours(out, colours_,
                     !space && foreground != cell.foreground ? std::optional(cell.foreground) : std::nullopt,
                     background != cell.background ? std::optional(cell.background) : std::nullopt);
      // A space shows no foreground, so none was sent, and the one the terminal still has stays on
      // record for the next character.
      if (!space) foreground = cell.foreground;
      background = cell.background;
      append_utf8(out, cell.character);
      next_row = r;
      next_column = c + 1;
      shown_[at] = cell;
      shown_known_[at] = true;
    }
}

}  // namespace display
