// Tile maps: every cell that reaches the clip rectangle, row of cells by row
// of cells, its tile put row by row straight from the sheet. The mode and the
// opacity are chosen once for the call (image_mix.h), so a cell costs its
// rows and no call or choice of its own; put transparent, unmixed, a screen
// row of cells goes through 16-lane rows where the processor has AVX2. The
// browser build copies or puts transparent, unmixed, in SIMD rows of its own,
// cell by cell down a cell row's rows (tile_rows_simd128.cpp).
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/clip_rect.h"
#include "core/image_mix.h"
#include "core/tile_rows_simd128.h"
#include <raster/core.h>

namespace graphics {
namespace {

using detail::Rect;

// floor(a / b) for b > 0.
[[nodiscard]] int64_t floor_div(int64_t a, int64_t b) noexcept { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void put_tile_map(int64_t x, int64_t y, const tImage& sheet, const tTileMap& map, tPutMode mode, int32_t alpha,
                  const Rect& clip) noexcept {
  const auto c = static_cast<uint32_t>(std::clamp<int32_t>(alpha, 0, 255));
  if (c == 0 || !map.Valid() || !sheet.Valid() || !detail::KnownMode(mode)) return;
  const int64_t tw = map.TileWidth, th = map.TileHeight;
  const int64_t across = sheet.Width / tw, tiles = across * (sheet.Height / th);
  if (tiles == 0 || map.Columns == 0 || map.Rows == 0) return;
  const Rect r = detail::CutRect(x, y, x + map.Columns * tw - 1, y + map.Rows * th - 1, clip);
  if (r.Empty()) return;
  const int64_t first_i = floor_div(r.left - x, tw), last_i = floor_div(r.right - x, tw);
  const int64_t first_j = floor_div(r.top - y, th), last_j = floor_div(r.bottom - y, th);
  const auto stride = static_cast<size_t>(sheet.Width);
  const tColor* pixels = sheet.Pixels.data();
  const uint8_t* opacity = sheet.Alpha.empty() ? nullptr : sheet.Alpha.data();
  // The visible cells of one row of cells: where each starts on the screen,
  // how many of its columns are visible, and where its visible part starts
  // in the sheet (kEmpty for an empty cell).
  constexpr size_t kEmpty = detail::kNoCell;
  using detail::Cell;
  std::array<Cell, kScreenWidth> cells;
  const size_t count = static_cast<size_t>(last_i - first_i + 1);
  // Each row of cells, its screen rows put by cell_rows(d, rows, down): the
  // rows screen rows from d, the first down pixels below the cells' tops in
  // the sheet.
  const auto rows_of = [&](auto cell_rows) {
    for (int64_t j = first_j; j <= last_j; ++j) {
      const int32_t* number = map.Tiles.data() + static_cast<size_t>(j) * static_cast<size_t>(map.Columns);
      for (size_t m = 0; m < count; ++m) {
        const int64_t i = first_i + static_cast<int64_t>(m), k = number[i];
        const int64_t left = std::max(x + i * tw, r.left), right = std::min(x + i * tw + tw - 1, r.right);
        cells[m] = {kEmpty, static_cast<size_t>(right - left + 1), left};
        if (k < 0 || k >= tiles) continue;
        // (k and across are below 2^31: a division in 32 bits, the shorter.)
        const auto tile = static_cast<uint32_t>(k), wide = static_cast<uint32_t>(across);
        const int64_t column = int64_t{tile % wide} * tw + (left - (x + i * tw)), line = int64_t{tile / wide} * th;
        cells[m].from = static_cast<size_t>(line) * stride + static_cast<size_t>(column);
      }
      const int64_t top = std::max(y + j * th, r.top), bottom = std::min(y + j * th + th - 1, r.bottom);
      cell_rows(detail::PixelAt(0, top), static_cast<size_t>(bottom - top + 1),
                static_cast<size_t>(top - (y + j * th)) * stride);
    }
  };
  // The same with each screen row put by screen_row(d, down), across all
  // the cells.
  const auto screen_rows_of = [&](auto screen_row) {
    rows_of([&](tColor* d, size_t rows, size_t down) {
      for (size_t k = 0; k < rows; ++k, d += kScreenWidth, down += stride) screen_row(d, down);
    });
  };
#if defined(__wasm_simd128__)
  // Copied or put transparent with no mixing, in the browser build's own
  // SIMD rows.
  if ((mode == tPutMode::kCopy || mode == tPutMode::kTransparent) && opacity == nullptr && c == 255) {
    rows_of([&](tColor* d, size_t rows, size_t down) {
      detail::CellRowsSimd128(d, rows, pixels, cells.data(), count, down, stride, mode == tPutMode::kTransparent,
                              sheet.Transparent);
    });
    return;
  }
#elif RASTER_HAVE_WIDE_SPANS
  // Put transparent with no mixing, cells 16 pixels wide or more go through
  // 16-lane rows where the processor has them.
  if (detail::use_wide_spans && mode == tPutMode::kTransparent && opacity == nullptr && c == 255 && tw >= 16) {
    screen_rows_of([&](tColor* d, size_t down) {
      detail::TransparentCellsWide(d, pixels, cells.data(), count, down, sheet.Transparent);
    });
    return;
  }
#endif
  detail::with_row_putter(mode, sheet.Transparent, opacity != nullptr, c, [&](auto row) {
    screen_rows_of([&](tColor* d, size_t down) {
      for (size_t m = 0; m < count; ++m) {
        const Cell& cell = cells[m];
        if (cell.from == kEmpty) continue;
        const size_t from = cell.from + down;
        row(d + cell.left, pixels + from, opacity == nullptr ? nullptr : opacity + from, cell.n);
      }
    });
  });
}

}  // namespace

void PutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode) noexcept {
  PutTileMap(x, y, sheet, map, mode, 255);
}

void PutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode, int32_t alpha) noexcept {
  put_tile_map(int64_t{x} + XLeft, int64_t{y} + YTop, sheet, map, mode, alpha, detail::ViewportOnScreen());
}

void DrawPutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode) noexcept {
  DrawPutTileMap(x, y, sheet, map, mode, 255);
}

void DrawPutTileMap(int32_t x, int32_t y, const tImage& sheet, const tTileMap& map, tPutMode mode,
                    int32_t alpha) noexcept {
  put_tile_map(x, y, sheet, map, mode, alpha, detail::kScreenRect);
}

}  // namespace graphics
