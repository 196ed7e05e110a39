// Storing one colour word over a run of pixels, the inner loop of spans,
// clears, line runs and polygon fills. Internal to the graphics unit.
//
// FillSpanPortable is the reference: plain C++ that stores 16 bytes at a
// time. Where the processor has AVX2 (checked once at start-up), runs of more
// than 16 pixels go to FillSpanWide instead, which stores 32 bytes at a time;
// its source is span_fill_avx2.cpp. In the browser build, compiled for
// WebAssembly SIMD, FillSpanWide is span_fill_simd128.cpp's 16-byte stores,
// always taken. All of them store exactly p[0 .. n - 1].
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <raster/core.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASTER_HAVE_WIDE_SPANS 1
#elif defined(__wasm_simd128__)
#define RASTER_HAVE_WIDE_SPANS 1
#else
#define RASTER_HAVE_WIDE_SPANS 0
#endif

namespace graphics::detail {

void FillSpanPortable(tColor* p, size_t n, tColor c) noexcept;
#if RASTER_HAVE_WIDE_SPANS
void FillSpanWide(tColor* p, size_t n, tColor c) noexcept;
#endif
// True where FillSpan takes FillSpanWide; false until start-up has checked.
extern bool use_wide_spans;

// p[0 .. n - 1] := c. Up to 16 pixels take at most two overlapping stores,
// inline.
inline void FillSpan(tColor* p, size_t n, tColor c) noexcept {
  const uint32_t two = uint32_t{c} * 0x10001u;
  const uint64_t four = uint64_t{two} * 0x100000001u;
  if (n <= 16) {
    if (n >= 8) {
      const uint64_t eight[2] = {four, four};
      std::memcpy(p, eight, 16);
      std::memcpy(p + n - 8, eight, 16);
    } else if (n >= 4) {
      std::memcpy(p, &four, 8);
      std::memcpy(p + n - 4, &four, 8);
    } else if (n >= 2) {
      std::memcpy(p, &two, 4);
      std::memcpy(p + n - 2, &two, 4);
    } else if (n == 1) {
      *p = c;
    }
    return;
  }
#if RASTER_HAVE_WIDE_SPANS
  if (use_wide_spans) {
    FillSpanWide(p, n, c);
    return;
  }
#endif
  FillSpanPortable(p, n, c);
}

// Buf[y][x1..x2] := c, cut to the screen as DrawHLine cuts its span: x1 > x2
// or a row off the screen stores nothing. For drawing procedures that read CC
// once and store every span of the call in that colour.
inline void FillRow(int32_t y, int32_t x1, int32_t x2, tColor c) noexcept {
  if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(kScreenHeight)) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  if (x1 > x2) return;
  FillSpan(&Buf[static_cast<size_t>(y)][static_cast<size_t>(x1)], static_cast<size_t>(x2 - x1 + 1), c);
}

}  // namespace graphics::detail
