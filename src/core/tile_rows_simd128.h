// Rows copied or put transparent in WebAssembly SIMD, for the browser build's
// tile maps and flipped sprites (tile_rows_simd128.cpp). Internal to the
// graphics unit; declared only where the build is compiled for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/image_mix.h"
#include <raster/core.h>

#if defined(__wasm_simd128__)
namespace graphics::detail {

// The screen rows d, d + kScreenWidth, ... (rows of them) of count cells,
// copied, or put transparent when skips, from the sheet's pixels: the first
// row down pixels below each cell's start, the next stride further on: cell
// by cell, each down the rows (which lie within the first-level cache), so
// that a cell chooses its loop once rather than once a row.
void CellRowsSimd128(tColor* d, size_t rows, const tColor* pixels, const Cell* cells, size_t count, size_t down,
                     size_t stride, bool skips, tColor transparent) noexcept;

// rows rows of n pixels from s (the next row stride further on, negative
// going up) onto d and the screen rows below it, copied, or put transparent
// when skips.
void BlockRowsSimd128(tColor* d, const tColor* s, size_t n, size_t rows, ptrdiff_t stride, bool skips,
                      tColor transparent) noexcept;

}  // namespace graphics::detail
#endif
