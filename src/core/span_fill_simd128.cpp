// The span store of the browser build, which is compiled for WebAssembly SIMD
// throughout (a module without it would not load where it runs, so nothing is
// checked at run time). The engine stores at most 16 bytes an instruction, two
// a cycle, where native code stores 32; but its memory.copy is native code.
// So short runs take 16-byte SIMD stores, and long ones are copied from a
// run of the colour kept beside the frame, small enough to stay in the
// first-level cache: a full-screen fill takes 0.8 times as long as with the
// stores alone.
#include "core/span_fill.h"

#if RASTER_HAVE_WIDE_SPANS && defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace graphics::detail {

namespace {

// n > 16: an unaligned first store of 8 pixels unless p is 16-byte aligned,
// aligned stores, eight to a turn of the loop (each turn also pays the
// engine's check for an interrupt at its back edge), and an unaligned last
// store unless the run ends on a 16-byte boundary. The rows of the frame
// buffer are aligned, so a whole row takes no store twice.
void store_run(tColor* p, size_t n, tColor c) noexcept {
  const v128_t v = wasm_i16x8_splat(static_cast<int16_t>(c));
  tColor* const end = p + n;
  auto* q = reinterpret_cast<v128_t*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t{15});
  auto* const last = reinterpret_cast<v128_t*>(reinterpret_cast<uintptr_t>(end) & ~uintptr_t{15});
  if (reinterpret_cast<tColor*>(q) != p) wasm_v128_store(p, v);
  for (; last - q >= 8; q += 8) {
    wasm_v128_store(q, v);
    wasm_v128_store(q + 1, v);
    wasm_v128_store(q + 2, v);
    wasm_v128_store(q + 3, v);
    wasm_v128_store(q + 4, v);
    wasm_v128_store(q + 5, v);
    wasm_v128_store(q + 6, v);
    wasm_v128_store(q + 7, v);
  }
  for (; q < last; ++q) wasm_v128_store(q, v);
  if (reinterpret_cast<tColor*>(last) != end) wasm_v128_store(end - 8, v);
}

// Runs this long or longer are copied: a row of the screen takes longer
// copied than stored (the engine's call of its native memmove costs more
// than the copy saves), whole blocks of rows less.
constexpr size_t kCopiedRun = 2048;
// A copy source: `filled` pixels of `colour` (none at first), read from the
// pixel whose offset within a 64-byte line is the destination's, since a
// copy between different offsets takes a third longer. Two of them, so that
// drawing that takes turns between two colours (ink and paper) fills neither
// again.
constexpr size_t kCopiedPixels = 4096;
constexpr size_t kLinePixels = 64 / sizeof(tColor);
struct Source {
  alignas(64) tColor pixels[kCopiedPixels + kLinePixels];
  size_t filled = 0;
  tColor colour = 0;
};
Source sources[2];
size_t last_used = 0;

// The source of c, long enough for a copy of min(n, kCopiedPixels) pixels
// at any offset.
const Source& source_for(tColor c, size_t n) noexcept {
  const size_t k = sources[last_used].colour == c ? last_used : 1 - last_used;
  Source& s = sources[k];
  if (s.colour != c) {
    s.colour = c;
    s.filled = 0;
  }
  const size_t wanted = (n < kCopiedPixels ? n : kCopiedPixels) + kLinePixels;
  if (s.filled < wanted) {
    store_run(s.pixels, wanted, c);
    s.filled = wanted;
  }
  last_used = k;
  return s;
}

}  // namespace

void FillSpanWide(tColor* p, size_t n, tColor c) noexcept {
  if (n < kCopiedRun) {
    store_run(p, n, c);
    return;
  }
  const Source& s = source_for(c, n);
  const tColor* const from = s.pixels + (reinterpret_cast<uintptr_t>(p) % 64) / sizeof(tColor);
  while (n > 0) {
    const size_t k = n < kCopiedPixels ? n : kCopiedPixels;
    std::memcpy(p, from, k * sizeof(tColor));
    p += k;
    n -= k;
  }
}

}  // namespace graphics::detail
#endif
