// Palette images: each row of indices looked up in the palette into a row of
// colour words, eight at a time, then put as PutImage puts a row
// (image_mix.h); a copy looks them up straight onto the screen. A transparent put with no mixing looks
// up a row without the transparent index as a copy does, and one with it in
// a loop that looks up and skips at once; mixed, the skipped indices become an
// opacity of 0 for the row. With AVX-512, copies and transparent puts without
// mixing look up 32 indices at a time instead, skipping by a store's mask.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/clip_rect.h"
#include "core/image8.h"
#include "core/image_mix.h"
#include <raster/core.h>

#if RASTER_HAVE_WIDE_LOOK_UP
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace graphics {
namespace {

using detail::Rect;

// Four pixels' colours, from their four indices in the low half of a word:
// through the table of pairs when UsePairs, otherwise one by one.
template <bool UsePairs>
[[nodiscard]] inline uint64_t colours_of(uint64_t four, const tPalette& palette, const uint32_t* pairs) noexcept {
  if (UsePairs) return uint64_t{pairs[four & 0xFFFF]} | uint64_t{pairs[four >> 16 & 0xFFFF]} << 32;
  return uint64_t{palette[four & 0xFF]} | uint64_t{palette[four >> 8 & 0xFF]} << 16 |
         uint64_t{palette[four >> 16 & 0xFF]} << 32 | uint64_t{palette[four >> 24 & 0xFF]} << 48;
}

#if defined(__wasm_simd128__)
// The colours of the eight indices at s, each, or each pair through the
// table of pairs when UsePairs, loaded straight into its lanes.
template <bool UsePairs>
[[nodiscard]] inline v128_t eight_colours(const uint8_t* s, const tPalette& palette, const uint32_t* pairs) noexcept {
  v128_t colours = wasm_i16x8_splat(0);
  if (UsePairs) {
    const auto pair = [&](size_t j) {
      uint16_t two;
      std::memcpy(&two, s + 2 * j, sizeof two);
      return &pairs[two];
    };
    colours = wasm_v128_load32_lane(pair(0), colours, 0);
    colours = wasm_v128_load32_lane(pair(1), colours, 1);
    colours = wasm_v128_load32_lane(pair(2), colours, 2);
    colours = wasm_v128_load32_lane(pair(3), colours, 3);
  } else {
    colours = wasm_v128_load16_lane(&palette[s[0]], colours, 0);
    colours = wasm_v128_load16_lane(&palette[s[1]], colours, 1);
    colours = wasm_v128_load16_lane(&palette[s[2]], colours, 2);
    colours = wasm_v128_load16_lane(&palette[s[3]], colours, 3);
    colours = wasm_v128_load16_lane(&palette[s[4]], colours, 4);
    colours = wasm_v128_load16_lane(&palette[s[5]], colours, 5);
    colours = wasm_v128_load16_lane(&palette[s[6]], colours, 6);
    colours = wasm_v128_load16_lane(&palette[s[7]], colours, 7);
  }
  return colours;
}
#endif

// 80h in each byte of x that is 0, 00h in the others, exactly (no borrow
// crosses between bytes).
[[nodiscard]] inline uint64_t zero_bytes(uint64_t x) noexcept {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// d[k] := palette[s[k]], k < n, or, when Skips, only where s[k] is not the
// transparent index: eight pixels a step, their indices read as one word and
// their colours stored as two (in the browser build, as one vector); eight
// that are all skipped are left, and eight of which some are, pixel by pixel
// (in the browser build, looked up and the skipped lanes kept).
template <bool Skips, bool UsePairs>
[[gnu::always_inline]] inline void translate_row(tColor* __restrict d, const uint8_t* __restrict s, size_t n,
                                                 const tPalette& palette, const uint32_t* pairs,
                                                 uint8_t skipped) noexcept {
  constexpr uint64_t kAllFound = 0x8080808080808080u;
  const uint64_t spread = uint64_t{skipped} * 0x0101010101010101u;
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t eight;
    std::memcpy(&eight, s + k, sizeof eight);
    if (Skips) {
      const uint64_t found = zero_bytes(eight ^ spread);
      if (found == kAllFound) continue;
      if (found != 0) {
#if defined(__wasm_simd128__)
        // The eight looked up, the skipped ones' lanes then taken from the
        // screen.
        const v128_t skip = wasm_i16x8_extend_low_i8x16(wasm_i8x16_shr(wasm_u64x2_splat(found), 7));
        wasm_v128_store(d + k, wasm_v128_bitselect(wasm_v128_load(d + k),
                                                   eight_colours<UsePairs>(s + k, palette, pairs), skip));
#else
        for (size_t j = k; j < k + 8; ++j)
          if (s[j] != skipped) d[j] = palette[s[j]];
#endif
        continue;
      }
    }
#if defined(__wasm_simd128__)
    wasm_v128_store(d + k, eight_colours<UsePairs>(s + k, palette, pairs));
#else
    const uint64_t colours[2] = {colours_of<UsePairs>(eight, palette, pairs),
                                 colours_of<UsePairs>(eight >> 32, palette, pairs)};
    std::memcpy(d + k, colours, sizeof colours);
#endif
  }
  for (; k < n; ++k)
    if (!Skips || s[k] != skipped) d[k] = palette[s[k]];
}

// translate_row skipping, out of line: the loop of a long row, which likely
// holds the transparent index, runs faster on its own than inlined into the
// put's.
template <bool UsePairs>
[[gnu::noinline]] void translate_skipping(tColor* d, const uint8_t* s, size_t n, const tPalette& palette,
                                          const uint32_t* pairs, uint8_t skipped) noexcept {
  translate_row<true, UsePairs>(d, s, n, palette, pairs, skipped);
}

// Whether b is among s[0 .. n - 1], n >= 16: sixteen bytes compared at once,
// the last sixteen overlapping those before, so that a row without the
// transparent index is looked up with no test per eight.
[[nodiscard]] inline bool holds(const uint8_t* s, size_t n, uint8_t b) noexcept {
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  const Bytes16 spread = Bytes16{} + b;
  Bytes16 found{};
  const auto sixteen = [&](size_t at) {
    Bytes16 v;
    std::memcpy(&v, s + at, sizeof v);
    found |= static_cast<Bytes16>(v == spread);
  };
  for (size_t k = 0; k + 16 <= n; k += 16) sixteen(k);
  if (n % 16 != 0) sixteen(n - 16);
  uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// translate_row with the choices made once for a put.
void translate(tColor* d, const uint8_t* s, size_t n, const tPalette& palette, const uint32_t* pairs, bool skips,
               uint8_t skipped) noexcept {
  if (pairs != nullptr) {
    skips ? translate_row<true, true>(d, s, n, palette, pairs, skipped)
          : translate_row<false, true>(d, s, n, palette, pairs, skipped);
  } else {
    skips ? translate_row<true, false>(d, s, n, palette, pairs, skipped)
          : translate_row<false, false>(d, s, n, palette, pairs, skipped);
  }
}

#if RASTER_HAVE_WIDE_LOOK_UP
// The AVX-512 look-up (core/image8.h). Every function here is compiled for
// AVX-512 and called only once the processor is known to have it.
#define RASTER_WIDE __attribute__((target("avx512f,avx512bw,avx512vl")))

// The colours of 32 indices, one in each 16-bit lane: entries 64k .. 64k + 63
// of the palette, from tables 2k and 2k + 1, picked by each index's low six
// bits, then one of the four quarters by its top two.
[[gnu::always_inline]] RASTER_WIDE inline __m512i look_up(__m512i indices, const __m512i* tables) noexcept {
  const __m512i q0 = _mm512_permutex2var_epi16(tables[0], indices, tables[1]);
  const __m512i q1 = _mm512_permutex2var_epi16(tables[2], indices, tables[3]);
  const __m512i q2 = _mm512_permutex2var_epi16(tables[4], indices, tables[5]);
  const __m512i q3 = _mm512_permutex2var_epi16(tables[6], indices, tables[7]);
  const __mmask32 odd = _mm512_test_epi16_mask(indices, _mm512_set1_epi16(64));
  const __mmask32 high = _mm512_test_epi16_mask(indices, _mm512_set1_epi16(128));
  return _mm512_mask_blend_epi16(high, _mm512_mask_blend_epi16(odd, q0, q1), _mm512_mask_blend_epi16(odd, q2, q3));
}

// The lanes of want to be stored: all, or, when Skips, those whose index is
// not skipped.
template <bool Skips>
[[gnu::always_inline]] RASTER_WIDE inline __mmask32 kept(__mmask32 want, __m512i indices, __m512i skipped) noexcept {
  return Skips ? _mm512_mask_cmpneq_epi16_mask(want, indices, skipped) : want;
}

// d[k] := palette[s[k]], k < n, on each of rows rows, s and d moving on by
// stride and kScreenWidth, or, when Skips, only where s[k] is not skipped.
// Rows of up to 16 pixels go two at a time, one in each half of the lanes;
// longer ones 32 pixels a step and their last, partial step masked. Masked
// loads and stores touch no byte outside the lanes they keep.
template <bool Skips>
RASTER_WIDE void put_rows_wide(tColor* d, const uint8_t* s, size_t stride, size_t n, size_t rows,
                               const tPalette& palette, uint8_t skipped) noexcept {
  __m512i tables[8];
  for (size_t k = 0; k < 8; ++k) tables[k] = _mm512_loadu_si512(palette.data() + 32 * k);
  const __m512i key = _mm512_set1_epi16(skipped);
  constexpr size_t kPitch = kScreenWidth;
  if (n <= 16) {
    const auto half = static_cast<__mmask32>((uint32_t{1} << n) - 1);
    const __mmask32 both = half | half << 16;
    // The second row's indices are loaded into lanes 16 .. 31 and its colours
    // stored from them, through addresses 16 lanes before its own.
    for (; rows >= 2; rows -= 2, s += 2 * stride, d += 2 * kPitch) {
      const auto second = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(s + stride) - 16);
      const __m256i pair = _mm256_mask_loadu_epi8(_mm256_maskz_loadu_epi8(half, s), half << 16, second);
      const __m512i indices = _mm512_cvtepu8_epi16(pair);
      const __m512i c = look_up(indices, tables);
      const __mmask32 keep = kept<Skips>(both, indices, key);
      _mm512_mask_storeu_epi16(d, keep & 0xFFFF, c);
      _mm512_mask_storeu_epi16(d + kPitch - 16, keep & ~__mmask32{0xFFFF}, c);
    }
    if (rows == 1) {
      const __m512i indices = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(half, s));
      _mm512_mask_storeu_epi16(d, kept<Skips>(half, indices, key), look_up(indices, tables));
    }
    return;
  }
  const auto last = static_cast<__mmask32>((uint64_t{1} << ((n - 1) % 32 + 1)) - 1);
  for (; rows > 0; --rows, s += stride, d += kPitch) {
    size_t k = 0;
    for (; k + 32 < n; k += 32) {
      const __m512i indices = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k)));
      const __m512i c = look_up(indices, tables);
      if (Skips)
        _mm512_mask_storeu_epi16(d + k, kept<true>(~__mmask32{0}, indices, key), c);
      else
        _mm512_storeu_si512(d + k, c);
    }
    const __m512i indices = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(last, s + k));
    _mm512_mask_storeu_epi16(d + k, kept<Skips>(last, indices, key), look_up(indices, tables));
  }
}
#undef RASTER_WIDE
#endif

// Pairs of colours of the palette that a large put last used: entry (hi << 8)
// | lo is palette[lo] | palette[hi] << 16, two pixels in one load. The unit's
// own storage, as Buf is (it runs on one thread).
struct Pairs {
  bool made = false;
  tPalette palette{};
  std::array<uint32_t, 65536> pairs;
};
Pairs pair_table;

// The pairs of palette for a put of that many pixels, made anew when it
// changed and the put is large enough to repay it; none for a small one.
const uint32_t* pairs_for(const tPalette& palette, size_t pixels) noexcept {
  constexpr size_t kWorthLooking = 1024, kWorthMaking = 4096;
  if (pixels < kWorthLooking) return nullptr;
  if (pair_table.made && pair_table.palette == palette) return pair_table.pairs.data();
  if (pixels < kWorthMaking) return nullptr;
  for (size_t hi = 0; hi < 256; ++hi)
    for (size_t lo = 0; lo < 256; ++lo) pair_table.pairs[hi << 8 | lo] = palette[lo] | uint32_t{palette[hi]} << 16;
  pair_table.palette = palette;
  pair_table.made = true;
  return pair_table.pairs.data();
}

void put_image8(int64_t x, int64_t y, const tImage8& image, const tPalette& palette, tPutMode mode, int32_t alpha,
                const Rect& clip) noexcept {
  const auto c = static_cast<uint32_t>(std::clamp<int32_t>(alpha, 0, 255));
  if (c == 0 || !image.Valid() || !detail::KnownMode(mode) || image.Width == 0 || image.Height == 0) return;
  const Rect r = detail::CutRect(x, y, x + image.Width - 1, y + image.Height - 1, clip);
  if (r.Empty()) return;
  const auto n = static_cast<size_t>(r.right - r.left + 1);
  const auto stride = static_cast<size_t>(image.Width);
  const uint8_t* s = image.Pixels.data() + static_cast<size_t>(r.top - y) * stride + static_cast<size_t>(r.left - x);
  const uint8_t skipped = image.Transparent;
  const bool transparent = mode == tPutMode::kTransparent;
#if RASTER_HAVE_WIDE_LOOK_UP
  if (c == 255 && (transparent || mode == tPutMode::kCopy) && detail::use_wide_look_up) {
    const auto rows = static_cast<size_t>(r.bottom - r.top + 1);
    tColor* d = detail::PixelAt(r.left, r.top);
    transparent ? put_rows_wide<true>(d, s, stride, n, rows, palette, skipped)
                : put_rows_wide<false>(d, s, stride, n, rows, palette, skipped);
    return;
  }
#endif
  const uint32_t* pairs = pairs_for(palette, n * static_cast<size_t>(r.bottom - r.top + 1));
  // Copied or put transparent, straight onto the screen, the row's loop
  // chosen once for the call.
  if (c == 255 && (transparent || mode == tPutMode::kCopy)) {
    const auto rows = [&](auto skips, auto use_pairs) {
      constexpr bool kPairs = decltype(use_pairs)::value;
      // A row of up to kScanned pixels is first searched for the transparent
      // index; a longer one likely holds it and is tested eight at a time.
      constexpr size_t kScanned = 256;
      for (int64_t py = r.top; py <= r.bottom; ++py, s += stride) {
        tColor* d = detail::PixelAt(r.left, py);
        if (decltype(skips)::value && n > kScanned)
          translate_skipping<kPairs>(d, s, n, palette, pairs, skipped);
        else if (decltype(skips)::value && (n < 16 || holds(s, n, skipped)))
          translate_row<true, kPairs>(d, s, n, palette, pairs, skipped);
        else
          translate_row<false, kPairs>(d, s, n, palette, pairs, skipped);
      }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (pairs != nullptr) {
      transparent ? rows(Yes{}, Yes{}) : rows(No{}, Yes{});
    } else {
      transparent ? rows(Yes{}, No{}) : rows(No{}, No{});
    }
    return;
  }
  std::array<tColor, kScreenWidth> row;
  std::array<uint8_t, kScreenWidth> opacity;
  for (int64_t py = r.top; py <= r.bottom; ++py, s += stride) {
    tColor* d = detail::PixelAt(r.left, py);
    translate(row.data(), s, n, palette, pairs, false, skipped);
    if (transparent) {
      for (size_t k = 0; k < n; ++k) opacity[k] = s[k] == skipped ? 0 : 255;
      detail::PutBlock({d, row.data(), opacity.data(), n, 1, 0}, tPutMode::kCopy, 0, c);
    } else {
      detail::PutBlock({d, row.data(), nullptr, n, 1, 0}, mode, 0, c);
    }
  }
}

}  // namespace

#if RASTER_HAVE_WIDE_LOOK_UP
bool detail::use_wide_look_up = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}();
#else
bool detail::use_wide_look_up = false;
#endif

void PutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode) noexcept {
  PutImage8(x, y, image, palette, mode, 255);
}

void PutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode,
               int32_t alpha) noexcept {
  put_image8(int64_t{x} + XLeft, int64_t{y} + YTop, image, palette, mode, alpha, detail::ViewportOnScreen());
}

void DrawPutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode) noexcept {
  DrawPutImage8(x, y, image, palette, mode, 255);
}

void DrawPutImage8(int32_t x, int32_t y, const tImage8& image, const tPalette& palette, tPutMode mode,
                   int32_t alpha) noexcept {
  put_image8(x, y, image, palette, mode, alpha, detail::kScreenRect);
}

}  // namespace graphics
