// The span store: the portable reference, the wide variant where the
// processor has it, and the inline dispatcher, each against a per-pixel
// loop for every length and start alignment that their edge cases depend on.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/span_fill.h"

namespace g = graphics;

namespace {

using Filler = void (*)(g::tColor*, size_t, g::tColor) noexcept;

struct Variant {
  const char* name;
  Filler fill;
};

std::vector<Variant> Variants() {
  std::vector<Variant> v = {{"FillSpanPortable", g::detail::FillSpanPortable}, {"FillSpan", g::detail::FillSpan}};
#if RASTER_HAVE_WIDE_SPANS
  // The wide store needs the processor's AVX2 and more than 16 pixels.
  if (g::detail::use_wide_spans) v.push_back({"FillSpanWide", g::detail::FillSpanWide});
#endif
  return v;
}

constexpr g::tColor kGuard = 0x5A5A;
constexpr g::tColor kInk = 0x1234;  // unlike bytes, so a byte-wise store shows

}  // namespace

// Every length from 0 to 200 at every offset within a 32-byte line sets just
// p[0 .. n - 1], and touches nothing on either side.
TEST(SpanFill, EveryLengthAndAlignmentSetsExactlyItsPixels) {
  alignas(64) std::array<g::tColor, 320> area;
  for (const Variant& v : Variants()) {
    const size_t shortest = std::string_view(v.name) == "FillSpanWide" ? 17 : 0;
    for (size_t offset = 0; offset < 16; ++offset) {
      for (size_t n = shortest; n <= 200; ++n) {
        area.fill(kGuard);
        v.fill(area.data() + 32 + offset, n, kInk);
        for (size_t i = 0; i < area.size(); ++i) {
          const bool inside = i >= 32 + offset && i < 32 + offset + n;
          ASSERT_EQ(area[i], inside ? kInk : kGuard) << v.name << " offset " << offset << " n " << n << " at " << i;
        }
      }
    }
  }
}

// The longest use: the whole frame buffer, the last pixel included.
TEST(SpanFill, TheWholeFrameBuffer) {
  for (const Variant& v : Variants()) {
    g::Buf = {};
    v.fill(&g::Buf[0][0], g::kScreenWidth * g::kScreenHeight, kInk);
    for (const auto& row : g::Buf)
      for (g::tColor p : row) ASSERT_EQ(p, kInk) << v.name;
  }
}

// Long runs, which the browser build copies from a run of the colour that it
// keeps (two colours at a time, each as long as the longest copy so far):
// lengths about where copying starts and where one copy ends, at every
// offset within a 64-byte line, in three colours in an order that reuses a
// kept run, lengthens it for a longer run, and replaces the one used least
// lately. Each sets just its own pixels.
TEST(SpanFill, LongRunsInThreeColoursSetExactlyTheirPixels) {
  alignas(64) static std::array<g::tColor, 9216> area;
  constexpr g::tColor kColours[] = {0xF81F, 0x07E0, 0x001F};
  constexpr size_t kOrder[] = {0, 1, 0, 1, 2, 1, 2, 0};
  constexpr size_t kLengths[] = {2047, 2048, 2049, 4095, 4096, 4097, 4128, 4129, 8192, 9000};
  size_t turn = 0;
  for (const Variant& v : Variants()) {
    for (const size_t n : kLengths) {
      for (size_t offset = 0; offset < 32; ++offset) {
        const g::tColor colour = kColours[kOrder[turn++ % std::size(kOrder)]];
        area.fill(kGuard);
        v.fill(area.data() + 64 + offset, n, colour);
        for (size_t i = 0; i < area.size(); ++i) {
          const bool inside = i >= 64 + offset && i < 64 + offset + n;
          ASSERT_EQ(area[i], inside ? colour : kGuard) << v.name << " offset " << offset << " n " << n << " at " << i;
        }
      }
    }
  }
}
