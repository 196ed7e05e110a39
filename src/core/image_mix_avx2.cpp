// The mixed rows of PutImage, and the transparent rows of a tile map, sixteen
// pixels at a time in 32-byte AVX2 lanes, for processors that have them; the
// caller checks. The browser build takes only the tile rows from here, its
// mixed rows being image_mix_simd128.cpp's. Every header is included before
// the switch to AVX2, so that only this file's own code (the mixer's and the
// rows', of internal linkage) is compiled for it and nothing shared with the
// rest of the program picks up AVX2 instructions.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/span_fill.h"
#include <raster/core.h>

#if RASTER_HAVE_WIDE_SPANS
// On x86-64 for AVX2; the browser build's wide spans are its 16-byte SIMD,
// into which the compiler splits these lanes by itself.
#if defined(__x86_64__) && defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#elif defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "core/image_mix.h"

// The browser build has its own of both (image_mix_simd128.cpp, tile_rows_simd128.cpp).
#ifndef __wasm_simd128__
namespace graphics::detail {
namespace {
using Lanes16 = uint16_t __attribute__((vector_size(32)));
using Bytes16 = uint8_t __attribute__((vector_size(16)));
}  // namespace

void PutMixedRowsWide(const MixedBlock& b, tPutMode mode, tColor transparent, uint32_t c) noexcept {
  put_mixed_rows<Mixer<Lanes16, Bytes16>>(b, mode, transparent, c);
}

void TransparentCellsWide(tColor* d, const tColor* pixels, const Cell* cells, size_t count, size_t down,
                          tColor transparent) noexcept {
  for (size_t m = 0; m < count; ++m) {
    const Cell& cell = cells[m];
    if (cell.from != kNoCell)
      transparent_row_in<Lanes16>(d + cell.left, pixels + cell.from + down, cell.n, transparent);
  }
}

}  // namespace graphics::detail
#endif

#if defined(__x86_64__) && defined(__clang__)
#pragma clang attribute pop
#elif defined(__x86_64__)
#pragma GCC pop_options
#endif
#endif
