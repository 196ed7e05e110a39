// The mixed rows of PutImage, and its rows put transparent, in the browser
// build, which is compiled for WebAssembly SIMD throughout, so PutBlock always
// takes them (the mixed ones for rows of 16 pixels or more). The same rules
// as image_mix.h's lanes, written for the engine: its code for a v128.const
// builds the constant afresh at every use, inside the loop, so the mixer's
// constants are made once a row and held, hidden from the compiler, which
// would otherwise put them back at each use; and the loops do two or four
// steps of eight pixels a turn, since each turn also pays the engine's check
// for an interrupt at its back edge, and a short row takes none.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/span_fill.h"

#if RASTER_HAVE_WIDE_SPANS && defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include "core/image_mix.h"

namespace graphics::detail {
namespace {

// v, through an empty piece of assembly: a value the compiler cannot see
// through, so it stays in a local rather than becoming a constant again.
v128_t held(v128_t v) noexcept {
  __asm__("" : "+r"(v));
  return v;
}

// Lanes8 and v128_t are the same 16 bytes.
Lanes8 as_lanes(v128_t v) noexcept {
  Lanes8 lanes;
  std::memcpy(&lanes, &v, sizeof lanes);
  return lanes;
}
v128_t as_v128(Lanes8 lanes) noexcept {
  v128_t v;
  std::memcpy(&v, &lanes, sizeof v);
  return v;
}

struct Simd128Mixer {
  // The constants of a row's loop, held.
  struct Constants {
    v128_t half = held(wasm_i16x8_splat(128)), five = held(wasm_i16x8_splat(31)), six = held(wasm_i16x8_splat(63)),
           full = held(wasm_i16x8_splat(255));
  };

  // round(x / 255) in each lane by div255's identity, for x at most 255 * 255.
  static v128_t div255_lanes(v128_t x, const Constants& k) noexcept {
    const v128_t t = wasm_i16x8_add(x, k.half);
    return wasm_u16x8_shr(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), 8);
  }

  // Eight pixels over eight under by eight opacities (keep = 255 - opacity),
  // as Mixer::mix_lanes: each field round((r * a + d * (255 - a)) / 255).
  static v128_t mix(v128_t under, v128_t over, v128_t opacity, v128_t keep, const Constants& k) noexcept {
    const auto blend = [&](v128_t o, v128_t u) {
      return div255_lanes(wasm_i16x8_add(wasm_i16x8_mul(o, opacity), wasm_i16x8_mul(u, keep)), k);
    };
    const v128_t red = blend(wasm_u16x8_shr(over, 11), wasm_u16x8_shr(under, 11));
    const v128_t green =
        blend(wasm_v128_and(wasm_u16x8_shr(over, 5), k.six), wasm_v128_and(wasm_u16x8_shr(under, 5), k.six));
    const v128_t blue = blend(wasm_v128_and(over, k.five), wasm_v128_and(under, k.five));
    return wasm_v128_or(wasm_v128_or(wasm_i16x8_shl(red, 11), wasm_i16x8_shl(green, 5)), blue);
  }

  // Mixer::mix_row's rows, eight pixels a step and two steps a turn.
  template <Opacity Kind, bool Skips, typename Op>
  static void mix_row(tColor* __restrict d, const tColor* __restrict s, const uint8_t* __restrict alpha, size_t n,
                      uint32_t c, tColor transparent, Op) noexcept {
    const Constants k;
    const v128_t call = wasm_i16x8_splat(static_cast<int16_t>(c));
    const v128_t skipped = wasm_i16x8_splat(static_cast<int16_t>(transparent));
    const auto step = [&](size_t i) {
      const v128_t under = wasm_v128_load(d + i), over = wasm_v128_load(s + i);
      v128_t a = call;
      if constexpr (Kind != Opacity::kCall) {
        a = wasm_u16x8_load8x8(alpha + i);
        if constexpr (Kind == Opacity::kBoth) a = div255_lanes(wasm_i16x8_mul(a, call), k);
      }
      if constexpr (Skips) a = wasm_v128_andnot(a, wasm_i16x8_eq(over, skipped));
      const v128_t result = as_v128(Op::lanes(as_lanes(under), as_lanes(over)));
      wasm_v128_store(d + i, mix(under, result, a, wasm_i16x8_sub(k.full, a), k));
    };
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      step(i);
      step(i + 8);
    }
    if (i + 8 <= n) {
      step(i);
      i += 8;
    }
    for (; i < n; ++i) {
      const uint32_t a = Kind == Opacity::kCall ? c : Kind == Opacity::kPlane ? alpha[i] : div255(alpha[i] * c);
      d[i] = MixColor(d[i], Op::lanes(d[i], s[i]), Skips && s[i] == transparent ? 0 : static_cast<int32_t>(a));
    }
  }
};

// d[i] := s[i] except where s[i] is transparent (key in every lane), i < n,
// as transparent_row_in: eight pixels a step, a last step that may overlap
// the one before, which is harmless since putting a pixel twice gives what
// putting it once does. A row of up to four steps takes them without a loop
// (a sprite's rows of 32 pixels took 1.3 times as long in one), a longer one
// four steps a turn; a row shorter than one step goes pixel by pixel.
void transparent_row_v128(tColor* __restrict d, const tColor* __restrict s, size_t n, tColor transparent,
                          v128_t key) noexcept {
  if (n < 8) {
    for (size_t k = 0; k < n; ++k)
      if (s[k] != transparent) d[k] = s[k];
    return;
  }
  const auto step = [key](tColor* to, const tColor* from) {
    const v128_t over = wasm_v128_load(from);
    wasm_v128_store(to, wasm_v128_bitselect(wasm_v128_load(to), over, wasm_i16x8_eq(over, key)));
  };
  tColor* const last = d + n - 8;
  const tColor* const last_s = s + n - 8;
  if (n <= 32) {
    step(d, s);
    if (n > 16) step(d + 8, s + 8);
    if (n > 24) step(d + 16, s + 16);
    if (n > 8) step(last, last_s);
    return;
  }
  for (; n >= 32; n -= 32, d += 32, s += 32) {
    step(d, s);
    step(d + 8, s + 8);
    step(d + 16, s + 16);
    step(d + 24, s + 24);
  }
  for (; n >= 8; n -= 8, d += 8, s += 8) step(d, s);
  if (n > 0) step(last, last_s);
}

}  // namespace

// The block's sizes are read once: the compiler cannot tell that the stores
// through d leave them alone, and read them again every row, a fifth of a
// sprite's time.
void PutTransparentRowsWide(const MixedBlock& b, tColor transparent) noexcept {
  const v128_t key = wasm_i16x8_splat(static_cast<int16_t>(transparent));
  tColor* d = b.d;
  const tColor* s = b.s;
  const size_t n = b.n, rows = b.rows;
  const ptrdiff_t stride = b.stride;
  for (size_t k = 0; k < rows; ++k, d += kScreenWidth, s += stride) transparent_row_v128(d, s, n, transparent, key);
}

void PutMixedRowsWide(const MixedBlock& b, tPutMode mode, tColor transparent, uint32_t c) noexcept {
  put_mixed_rows<Simd128Mixer>(b, mode, transparent, c);
}

}  // namespace graphics::detail
#endif
