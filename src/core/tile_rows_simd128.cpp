// Tile-map rows and sprite rows, copied or put transparent, in 16-byte
// WebAssembly SIMD moves, for the browser build (compiled for SIMD
// throughout, so nothing is checked at run time). A row of n >= 8 pixels
// takes eight pixels a move and a last move that may overlap the one before,
// which is harmless since putting a pixel twice gives what putting it once
// does; a row of 4 to 7 pixels takes two 8-byte moves.
//
// A block of rows of one of the common tiles' widths takes a loop of that
// width's moves, fixed, down its rows, so that a row costs its moves and the
// step to the next. Under the engine, whose code keeps few values in
// registers and checks for an interrupt at every loop's back edge, a map of
// 16-pixel tiles put screen row by screen row, each cell's row worked out and
// its moves chosen every time, took 3.6 times as long; and the engine's
// memory.copy is a call of native code, dearer than the few moves of a
// tile's row.
#include "core/tile_rows_simd128.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace graphics::detail {
namespace {

// A move of eight pixels, of four, and of one.
struct Copy {
  void eight(tColor* d, const tColor* s) const noexcept { wasm_v128_store(d, wasm_v128_load(s)); }
  void four(tColor* d, const tColor* s) const noexcept { wasm_v128_store64_lane(d, wasm_v128_load64_zero(s), 0); }
  void one(tColor* d, const tColor* s) const noexcept { *d = *s; }
};

// The same keeping d's pixel wherever s's is the transparent colour.
struct Skip {
  v128_t key;
  tColor transparent;
  [[nodiscard]] v128_t put(v128_t under, v128_t over) const noexcept {
    return wasm_v128_bitselect(under, over, wasm_i16x8_eq(over, key));
  }
  void eight(tColor* d, const tColor* s) const noexcept {
    wasm_v128_store(d, put(wasm_v128_load(d), wasm_v128_load(s)));
  }
  void four(tColor* d, const tColor* s) const noexcept {
    wasm_v128_store64_lane(d, put(wasm_v128_load64_zero(d), wasm_v128_load64_zero(s)), 0);
  }
  void one(tColor* d, const tColor* s) const noexcept {
    if (*s != transparent) *d = *s;
  }
};

// The transparent colour in each lane.
[[nodiscard]] v128_t skip_key(tColor transparent) noexcept { return wasm_i16x8_splat(static_cast<int16_t>(transparent)); }

// d[0 .. n - 1] from s[0 .. n - 1] by put's moves.
template <typename Put>
inline void put_row(tColor* __restrict d, const tColor* __restrict s, size_t n, const Put& put) noexcept {
  if (n >= 8) {
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
      put.eight(d + k, s + k);
      put.eight(d + k + 8, s + k + 8);
    }
    if (k + 8 <= n) put.eight(d + k, s + k);
    if (n % 8 != 0) put.eight(d + n - 8, s + n - 8);
  } else if (n >= 4) {
    put.four(d, s);
    put.four(d + n - 4, s + n - 4);
  } else {
    for (size_t k = 0; k < n; ++k) put.one(d + k, s + k);
  }
}

// rows rows of n pixels from s onto d, the next row kScreenWidth further on
// in d and stride in s, column by column: the widths of common tiles with
// their moves fixed, so that a row costs its moves and the step to the next.
template <size_t N, typename Put>
void fixed_rows(tColor* d, const tColor* s, size_t rows, ptrdiff_t stride, const Put& put) noexcept {
  for (size_t j = 0; j < rows; ++j, d += kScreenWidth, s += stride)
    for (size_t k = 0; k < N; k += 8) put.eight(d + k, s + k);
}
template <typename Put>
void block_rows(tColor* d, const tColor* s, size_t n, size_t rows, ptrdiff_t stride, const Put& put) noexcept {
  switch (n) {
    case 8: fixed_rows<8>(d, s, rows, stride, put); return;
    case 16: fixed_rows<16>(d, s, rows, stride, put); return;
    case 32: fixed_rows<32>(d, s, rows, stride, put); return;
    case 64: fixed_rows<64>(d, s, rows, stride, put); return;
    default:
      for (size_t j = 0; j < rows; ++j, d += kScreenWidth, s += stride) put_row(d, s, n, put);
  }
}

// A row of cells a cell at a time, each down its rows: the rows of a cell
// row lie within the first-level cache, and each cell takes the loop of its
// width once rather than once a row.
template <typename Put>
void cell_rows(tColor* d, size_t rows, const tColor* pixels, const Cell* cells, size_t count, size_t down,
               size_t stride, const Put& put) noexcept {
  for (size_t m = 0; m < count; ++m) {
    const Cell& cell = cells[m];
    if (cell.from != kNoCell)
      block_rows(d + cell.left, pixels + cell.from + down, cell.n, rows, static_cast<ptrdiff_t>(stride), put);
  }
}

}  // namespace

void CellRowsSimd128(tColor* d, size_t rows, const tColor* pixels, const Cell* cells, size_t count, size_t down,
                     size_t stride, bool skips, tColor transparent) noexcept {
  if (skips) {
    cell_rows(d, rows, pixels, cells, count, down, stride, Skip{skip_key(transparent), transparent});
  } else {
    cell_rows(d, rows, pixels, cells, count, down, stride, Copy{});
  }
}

void BlockRowsSimd128(tColor* d, const tColor* s, size_t n, size_t rows, ptrdiff_t stride, bool skips,
                      tColor transparent) noexcept {
  if (skips) {
    block_rows(d, s, n, rows, stride, Skip{skip_key(transparent), transparent});
  } else {
    block_rows(d, s, n, rows, stride, Copy{});
  }
}

}  // namespace graphics::detail
#endif
