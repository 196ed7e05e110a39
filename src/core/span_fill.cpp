// The portable span store, and the start-up choice of the wide one.
#include "core/span_fill.h"

namespace graphics::detail {

void FillSpanPortable(tColor* p, size_t n, tColor c) noexcept {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) p[i] = c;
    return;
  }
  const uint64_t four = uint64_t{c} * 0x0001000100010001u;
  const uint64_t eight[2] = {four, four};
  tColor* const end = p + n;
  // An unaligned first block, 16-byte aligned blocks, and an unaligned last
  // block that may overlap the one before it.
  std::memcpy(p, eight, 16);
  const auto first_aligned = (reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t{15};
  tColor* q = p + (first_aligned - reinterpret_cast<uintptr_t>(p)) / sizeof(tColor);
  for (; end - q >= 8; q += 8) std::memcpy(q, eight, 16);
  std::memcpy(end - 8, eight, 16);
}

#if RASTER_HAVE_WIDE_SPANS && defined(__wasm_simd128__)
bool use_wide_spans = true;
#elif RASTER_HAVE_WIDE_SPANS
bool use_wide_spans = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
bool use_wide_spans = false;
#endif

}  // namespace graphics::detail
