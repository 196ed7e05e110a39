#include "display/terminal_picture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "png/rgb565.h"

namespace display {
namespace {

using graphics::kScreenHeight;
using graphics::kScreenWidth;

constexpr std::string_view kUpperHalfBlock = "\xE2\x96\x80";  // U+2580 in UTF-8
constexpr std::string_view kClear = "\x1b[0m\x1b[2J";          // default colours, then erase all
// The 256-colour palette: a 6 x 6 x 6 cube from index 16, 24 greys from 232.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreys = 24;

int channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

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

void append_cursor_move(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, static_cast<uint32_t>(row + 1));
  out += ';';
  append_number(out, static_cast<uint32_t>(column + 1));
  out += 'H';
}

}  // namespace

TerminalFit FitToTerminal(int terminal_columns, int terminal_rows) {
  int width = std::min(terminal_columns, kScreenWidth);
  int height = width * 3 / 4;
  if (height > 2 * terminal_rows) {
    height = 2 * terminal_rows;
    width = height * 4 / 3;
  }
  height -= height % 2;
  if (width <= 0 || height <= 0) return {};
  TerminalFit fit;
  fit.columns = width;
  fit.rows = height / 2;
  fit.left = (terminal_columns - width) / 2;
  fit.top = (terminal_rows - fit.rows) / 2;
  return fit;
}

std::vector<uint32_t> ScaleForTerminal(std::span<const std::byte, graphics::kScreenBytes> screen,
                                       const TerminalFit& fit) {
  const int width = fit.columns, height = 2 * fit.rows;
  if (width <= 0 || height <= 0) return {};
  std::array<int, kScreenWidth> column_of;
  std::vector<uint32_t> columns_wide(static_cast<size_t>(width), 0);
  for (int x = 0; x < kScreenWidth; ++x) {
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
      const uint32_t n = columns_wide[static_cast<size_t>(i)] * rows_tall;
      const uint32_t* sum = &sums[3 * static_cast<size_t>(i)];
      halves[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] =
          (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
    }
  }
  return halves;
}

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

ScreenPoint TerminalCellToScreen(const TerminalFit& fit, int column, int row) {
  if (fit.columns <= 0 || fit.rows <= 0) return {};
  const int i = std::clamp(column - fit.left, 0, fit.columns - 1);
  const int r = std::clamp(row - fit.top, 0, fit.rows - 1);
  return {(2 * i + 1) * kScreenWidth / (2 * fit.columns), (2 * r + 1) * kScreenHeight / (2 * fit.rows)};
}

void TerminalPicture::Start(int columns, int rows, TerminalColours colours, std::string& out) {
  known_ = true;
  columns_ = columns;
  rows_ = rows;
  colours_ = colours;
  fit_ = FitToTerminal(columns, rows);
  const size_t cells = static_cast<size_t>(fit_.columns) * static_cast<size_t>(fit_.rows);
  shown_.assign(cells, Cell{});
  shown_known_.assign(cells, false);
  out += kClear;
}

void TerminalPicture::Encode(std::span<const std::byte, graphics::kScreenBytes> screen, int columns, int rows,
                             TerminalColours colours, std::string& out) {
  if (!known_ || columns != columns_ || rows != rows_ || colours != colours_) Start(columns, rows, colours, out);
  const std::vector<uint32_t> halves = ScaleForTerminal(screen, fit_);
  const auto as_sent = [&](uint32_t rgb) {
    return colours == TerminalColours::kPalette256 ? uint32_t{NearestPaletteColour(rgb)} : rgb;
  };
  const size_t width = static_cast<size_t>(fit_.columns);
  // The colours and the cursor as this frame's bytes leave them.
  std::optional<uint32_t> foreground, background;
  int next_row = -1, next_column = -1;
  for (int r = 0; r < fit_.rows; ++r)
    for (int c = 0; c < fit_.columns; ++c) {
      const size_t at = static_cast<size_t>(r) * width + static_cast<size_t>(c);
      const Cell cell{as_sent(halves[2 * static_cast<size_t>(r) * width + static_cast<size_t>(c)]),
                      as_sent(halves[(2 * static_cast<size_t>(r) + 1) * width + static_cast<size_t>(c)])};
      if (shown_known_[at] && shown_[at] == cell) continue;
      if (r != next_row || c != next_column) append_cursor_move(out, fit_.top + r, fit_.left + c);
      const bool block = cell.top != cell.bottom;
      append_colours(out, colours, block && foreground != cell.top ? std::optional(cell.top) : std::nullopt,
                     background != cell.bottom ? std::optional(cell.bottom) : std::nullopt);
      if (block) foreground = cell.top;
      background = cell.bottom;
      out += block ? kUpperHalfBlock : " ";
      next_row = r;
      next_column = c + 1;
      shown_[at] = cell;
      shown_known_[at] = true;
    }
}

}  // namespace display
