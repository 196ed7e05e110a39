// The combining and mixing of an image's pixels with the pixels under them,
// the inner loops of PutImage. Internal to the graphics unit.
//
// Everything here has internal linkage and is written for a number of
// 16-bit lanes, kept in a vector of GCC's and Clang's extension: image.cpp
// compiles it for eight (SSE2 or NEON code), image_mix_avx2.cpp for sixteen
// under AVX2, which the caller takes only where the processor has it
// (use_wide_spans), so nothing of the AVX2 copy is shared with the rest. The
// browser build's rows of 16 pixels or more, mixed or put transparent, are
// image_mix_simd128.cpp's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/span_fill.h"
#include <raster/core.h>

// The functions here that take and return vectors have internal linkage, so
// how a target without vector registers (32-bit x86 without SSE) would pass
// them to other code never matters: GCC's note on that ABI is not wanted, in
// the rest of the file that includes this either, since GCC gives it where
// the templates are instantiated, at the file's end.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace graphics::detail {

// The rows of a block to be mixed by opacity: n pixels a row from s (and
// alpha, or none) onto d, rows apart by stride in the image (negative going
// up) and a screen row
// in Buf.
struct MixedBlock {
  tColor* d;
  const tColor* s;
  const uint8_t* alpha;
  size_t n, rows;
  ptrdiff_t stride;
};

// Whether mode is one of tPutMode's.
[[nodiscard]] inline bool KnownMode(tPutMode mode) noexcept {
  return static_cast<uint8_t>(mode) <= static_cast<uint8_t>(tPutMode::kMultiply);
}

// The rows of the block combined by mode and mixed by opacity (each pixel's
// Alpha, or none, with the call's alpha c, 1..255), in the fastest loop
// there is: a copy, the opaque modes' loops, or the mixer (image.cpp). The
// mode is one of tPutMode's.
void PutBlock(const MixedBlock& b, tPutMode mode, tColor transparent, uint32_t c) noexcept;

#if RASTER_HAVE_WIDE_SPANS
// put_mixed_rows in 16 lanes under AVX2 (image_mix_avx2.cpp), or in the
// browser build in WebAssembly SIMD (image_mix_simd128.cpp).
void PutMixedRowsWide(const MixedBlock& b, tPutMode mode, tColor transparent, uint32_t c) noexcept;
#endif
#if RASTER_HAVE_WIDE_SPANS && defined(__wasm_simd128__)
// The rows of the block put transparent, opaque, in WebAssembly SIMD
// (image_mix_simd128.cpp).
void PutTransparentRowsWide(const MixedBlock& b, tColor transparent) noexcept;
#endif

// The visible part of one cell of a row of tile-map cells: where it starts
// in the sheet (kNoCell for an empty cell), how many pixels of it are
// visible, and the screen column they start at.
struct Cell {
  size_t from, n;
  int64_t left;
};
inline constexpr size_t kNoCell = SIZE_MAX;

#if RASTER_HAVE_WIDE_SPANS && !defined(__wasm_simd128__)
// One screen row d of count cells put transparent from the sheet's pixels,
// down pixels below each cell's start, in 16 lanes under AVX2
// (image_mix_avx2.cpp); the browser build has its own cell rows
// (tile_rows_simd128.h).
void TransparentCellsWide(tColor* d, const tColor* pixels, const Cell* cells, size_t count, size_t down,
                          tColor transparent) noexcept;
#endif

namespace {

// Eight 16-bit lanes (eight pixels, or a field of each) and eight bytes, in
// GCC's and Clang's vector extension, which becomes SSE2 or NEON code.
using Lanes8 = uint16_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));

// d[i] := Op::lanes(d[i], s[i]) for i < n, eight pixels a step in lanes and
// the last few one by one: a loop left to the compiler to vectorise became
// scalar code for short rows in the browser build.
template <typename Op>
inline void combine_row(tColor* __restrict d, const tColor* __restrict s, size_t n, Op) noexcept {
  constexpr size_t kStep = sizeof(Lanes8) / sizeof(tColor);
  size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    Lanes8 under, over;
    std::memcpy(&under, d + i, sizeof under);
    std::memcpy(&over, s + i, sizeof over);
    const Lanes8 put = Op::lanes(under, over);
    std::memcpy(d + i, &put, sizeof put);
  }
  for (; i < n; ++i) d[i] = Op::lanes(d[i], s[i]);
}

// d[i] := s[i] except where s[i] is transparent, i < n: as many pixels a
// step as Lanes holds, and a last step that may overlap the one before,
// which is harmless since putting a pixel twice gives what putting it once
// does; a row shorter than one step pixel by pixel.
template <typename Lanes>
inline void transparent_row_in(tColor* __restrict d, const tColor* __restrict s, size_t n,
                               tColor transparent) noexcept {
  constexpr size_t kStep = sizeof(Lanes) / sizeof(tColor);
  if (n < kStep) {
    for (size_t k = 0; k < n; ++k)
      if (s[k] != transparent) d[k] = s[k];
    return;
  }
  const auto step = [&](size_t at) {
    Lanes under, over;
    std::memcpy(&under, d + at, sizeof under);
    std::memcpy(&over, s + at, sizeof over);
    const auto skipped = static_cast<Lanes>(over == transparent);
    const Lanes put = (under & skipped) | (over & ~skipped);
    std::memcpy(d + at, &put, sizeof put);
  };
  for (size_t k = 0; k + kStep <= n; k += kStep) step(k);
  if (n % kStep != 0) step(n - kStep);
}

// transparent_row_in eight pixels a step.
inline void transparent_row(tColor* __restrict d, const tColor* __restrict s, size_t n, tColor transparent) noexcept {
  transparent_row_in<Lanes8>(d, s, n, transparent);
}

// out[0 .. n - 1] := from[0 .. n - 1]: a short row inline, in a few moves
// of 4, 8 or 16 bytes that may overlap, so that it costs no call (a loop of
// them the compiler would make a call of memcpy); a long one by memcpy.
inline void copy_row(tColor* __restrict out, const tColor* __restrict from, size_t n) noexcept {
  const auto move = [&](size_t at, size_t pixels) { std::memcpy(out + at, from + at, pixels * sizeof(tColor)); };
  if (n >= 64) {
    move(0, n);
  } else if (n >= 32) {
    move(0, 8);
    move(8, 8);
    move(16, 8);
    move(24, 8);
    move(n - 32, 8);
    move(n - 24, 8);
    move(n - 16, 8);
    move(n - 8, 8);
  } else if (n >= 16) {
    move(0, 8);
    move(8, 8);
    move(n - 16, 8);
    move(n - 8, 8);
  } else if (n >= 8) {
    move(0, 8);
    move(n - 8, 8);
  } else if (n >= 4) {
    move(0, 4);
    move(n - 4, 4);
  } else if (n >= 2) {
    move(0, 2);
    move(n - 2, 2);
  } else if (n == 1) {
    move(0, 1);
  }
}

// round(x / 255) for 0 <= x <= 255 * 255, without a division: the known
// identity for t = x + 128, checked against division for every opacity and
// pair of fields by the tests.
[[nodiscard]] inline uint32_t div255(uint32_t x) noexcept {
  const uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// The modes that combine: each one's result r, Op::lanes(under, over), for one
// pixel (a tColor) or for a vector of lanes of pixels, the rule written once
// for both.
struct CopyOp {
  template <typename T>
  static T lanes(T, T over) noexcept { return over; }
};
struct XorOp {
  template <typename T>
  static T lanes(T under, T over) noexcept { return static_cast<T>(under ^ over); }
};
struct AndOp {
  template <typename T>
  static T lanes(T under, T over) noexcept { return static_cast<T>(under & over); }
};
struct OrOp {
  template <typename T>
  static T lanes(T under, T over) noexcept { return static_cast<T>(under | over); }
};
struct NotOp {
  template <typename T>
  static T lanes(T, T over) noexcept { return static_cast<T>(~over); }
};
// A mode that works on each field on its own, 5-, 6- and 5-bit as they lie:
// Field::apply<Shift, Top> gives one field's result in place.
template <typename Field>
struct FieldOp {
  template <typename T>
  static T lanes(T under, T over) noexcept {
    return static_cast<T>(Field::template apply<11, 31>(under, over) | Field::template apply<5, 63>(under, over) |
                          Field::template apply<0, 31>(under, over));
  }
};
// Each field min(d + s, top), top being 2^k - 1. WebAssembly has an
// unsigned 16-bit minimum, which the compare and select become; SSE2 has
// neither, and there the sum's bit k set makes every bit below it set, in
// fewer instructions.
struct AddField {
  template <int Shift, uint16_t Top, typename T>
  static T apply(T under, T over) noexcept {
    const T sum = static_cast<T>(((under >> Shift) & Top) + ((over >> Shift) & Top));
#ifdef __wasm_simd128__
    return static_cast<T>((sum > Top ? static_cast<T>(T{} + Top) : sum) << Shift);
#else
    constexpr int kBits = Top == 31 ? 5 : 6;
    return static_cast<T>(static_cast<T>((sum | static_cast<T>(T{} - (sum >> kBits))) & Top) << Shift);
#endif
  }
};
// Each field round(d * s / top), top being 2^k - 1, without a division (a
// vector target without a high multiply, WebAssembly's, would divide lane by
// lane): for t = d * s + 2^(k - 1), at most 63 * 63 + 32, the identity
// (t + (t >> k)) >> k, like div255's, checked for every pair of fields by
// the tests.
struct MultiplyField {
  template <int Shift, uint16_t Top, typename T>
  static T apply(T under, T over) noexcept {
    constexpr int kBits = Top == 31 ? 5 : 6;
    static_assert(Top == (1 << kBits) - 1);
    const T t = static_cast<T>(((under >> Shift) & Top) * ((over >> Shift) & Top) + (1 << (kBits - 1)));
    return static_cast<T>(static_cast<T>((t + (t >> kBits)) >> kBits) << Shift);
  }
};
using AddOp = FieldOp<AddField>;
using MultiplyOp = FieldOp<MultiplyField>;

// Calls body with the mode's Op; false for a mode outside tPutMode and for
// kTransparent, which is not a combine.
template <typename Body>
bool with_combine(tPutMode mode, Body body) noexcept {
  switch (mode) {
    case tPutMode::kCopy: body(CopyOp{}); return true;
    case tPutMode::kXor: body(XorOp{}); return true;
    case tPutMode::kAnd: body(AndOp{}); return true;
    case tPutMode::kOr: body(OrOp{}); return true;
    case tPutMode::kNot: body(NotOp{}); return true;
    case tPutMode::kAdd: body(AddOp{}); return true;
    case tPutMode::kMultiply: body(MultiplyOp{}); return true;
    case tPutMode::kTransparent: break;
  }
  return false;
}

// Where a mixed row takes each pixel's opacity from: the call's alpha c, the
// Alpha plane, or both.
enum class Opacity : uint8_t { kCall, kPlane, kBoth };

// N pixels at a time: the N 16-bit lanes of Lanes hold a field or the
// opacity of each, the N bytes of Bytes an Alpha of each.
template <typename Lanes, typename Bytes>
struct Mixer {
  static constexpr size_t N = sizeof(Lanes) / sizeof(uint16_t);
  static_assert(sizeof(Bytes) == N);

  // div255 in each lane, for x at most 255 * 255.
  static Lanes div255_lanes(Lanes x) noexcept {
    const Lanes t = x + 128;
    return (t + (t >> 8)) >> 8;
  }

  // N pixels over N under by N opacities, each field round((r * a + d *
  // (255 - a)) / 255) by div255's identity: at most 63 * 255 + 128 + 63, so
  // it fits in 16 bits.
  static Lanes mix_lanes(Lanes under, Lanes over, Lanes opacity) noexcept {
    const Lanes keep = 255 - opacity;
    const auto field = [&](int shift, uint16_t top) {
      return div255_lanes(((over >> shift) & top) * opacity + ((under >> shift) & top) * keep) << shift;
    };
    return field(11, 31) | field(5, 63) | field(0, 31);
  }

  // d := MixColor(d, Op::lanes(d, s), a) with each pixel's opacity a as Kind
  // says, 0 for the transparent colour when Skips: N pixels at a time, their
  // results first, then their opacities and the mix in lanes; the last few
  // one by one.
  template <Opacity Kind, bool Skips, typename Op>
  static void mix_row(tColor* __restrict d, const tColor* __restrict s, const uint8_t* __restrict alpha, size_t n,
                      uint32_t c, tColor transparent, Op) noexcept {
    const auto opacity = [=](size_t k) {
      const uint32_t a = Kind == Opacity::kCall ? c : Kind == Opacity::kPlane ? alpha[k] : div255(alpha[k] * c);
      return Skips && s[k] == transparent ? 0u : a;
    };
    const auto call = static_cast<uint16_t>(c);
    size_t i = 0;
    for (; i + N <= n; i += N) {
      Lanes under, over;
      std::memcpy(&under, d + i, sizeof under);
      std::memcpy(&over, s + i, sizeof over);
      Lanes a = Lanes{} + call;
      if constexpr (Kind != Opacity::kCall) {
        Bytes plane;
        std::memcpy(&plane, alpha + i, sizeof plane);
        a = __builtin_convertvector(plane, Lanes);
        if constexpr (Kind == Opacity::kBoth) a = div255_lanes(a * call);
      }
      if constexpr (Skips) a &= static_cast<Lanes>(over != transparent);
      const Lanes mixed = mix_lanes(under, Op::lanes(under, over), a);
      std::memcpy(d + i, &mixed, sizeof mixed);
    }
    for (; i < n; ++i) d[i] = MixColor(d[i], Op::lanes(d[i], s[i]), static_cast<int32_t>(opacity(i)));
  }
};

// Calls body once with row(d, s, alpha, n), a lambda that mixes one row of n
// pixels from s (and alpha, or none when plane is false) onto d by Mix, with
// the mode, the opacity's source and the skipping of the transparent colour
// chosen here, once. The mode is one of tPutMode's; c is 1..255.
template <typename Mix, typename Body>
void with_mixed_row(tPutMode mode, tColor transparent, bool plane, uint32_t c, Body body) noexcept {
  const auto mixed = [&]<bool Skips>(auto op) {
    const auto rows = [&]<Opacity Kind>() {
      body([c, transparent, op](tColor* d, const tColor* s, const uint8_t* alpha, size_t n) {
        Mix::template mix_row<Kind, Skips>(d, s, alpha, n, c, transparent, op);
      });
    };
    if (!plane) {
      rows.template operator()<Opacity::kCall>();
    } else if (c == 255) {
      rows.template operator()<Opacity::kPlane>();
    } else {
      rows.template operator()<Opacity::kBoth>();
    }
  };
  if (mode == tPutMode::kTransparent) {
    mixed.template operator()<true>(CopyOp{});
  } else {
    with_combine(mode, [&](auto op) { mixed.template operator()<false>(op); });
  }
}

// The rows of the block mixed by opacity, through Mix: each pixel's Alpha (or
// none) with the call's alpha c, 1..255 (0 draws nothing and never comes
// here).
template <typename Mix>
void put_mixed_rows(const MixedBlock& b, tPutMode mode, tColor transparent, uint32_t c) noexcept {
  with_mixed_row<Mix>(mode, transparent, b.alpha != nullptr, c, [&](auto row) {
    tColor* d = b.d;
    const tColor* s = b.s;
    const uint8_t* alpha = b.alpha;
    // Read once, as the stores through d could change them for all the
    // compiler knows.
    const size_t n = b.n, rows = b.rows;
    const ptrdiff_t stride = b.stride;
    for (size_t k = 0; k < rows; ++k, d += kScreenWidth, s += stride) {
      row(d, s, alpha, n);
      if (alpha != nullptr) alpha += stride;
    }
  });
}

// Calls body once with row(d, s, alpha, n), a lambda that puts one row of n
// pixels from s (and alpha, or none when plane is false) onto d as PutBlock
// puts it, with the mode and the opacity chosen here, once, so that body's
// loops make no choice per row. The mode is one of tPutMode's; c is 1..255.
// Rows go through the eight-lane mixer.
template <typename Body>
void with_row_putter(tPutMode mode, tColor transparent, bool plane, uint32_t c, Body body) noexcept {
  if (!plane && c == 255) {
    if (mode == tPutMode::kCopy) {
      body([](tColor* d, const tColor* s, const uint8_t*, size_t n) { copy_row(d, s, n); });
    } else if (mode == tPutMode::kTransparent) {
      body([transparent](tColor* d, const tColor* s, const uint8_t*, size_t n) { transparent_row(d, s, n, transparent); });
    } else {
      with_combine(mode, [&](auto op) {
        body([op](tColor* d, const tColor* s, const uint8_t*, size_t n) { combine_row(d, s, n, op); });
      });
    }
    return;
  }
  with_mixed_row<Mixer<Lanes8, Bytes8>>(mode, transparent, plane, c, body);
}

}  // namespace
}  // namespace graphics::detail
