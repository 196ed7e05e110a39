// The frame buffer, the drawing colours, the viewport and the span writers.
#include <algorithm>
#include <cstring>

#include <raster/core.h>
#include "core/span_fill.h"

namespace graphics {

alignas(64) tBuf Buf{};
tColor CC = PackColor(31, 31, 0);
tColor BC = PackColor(0, 0, 0);
int16_t XLeft = 0;
int16_t YTop = 0;
int16_t XRight = kScreenWidth - 1;
int16_t YBottom = kScreenHeight - 1;

void SetColor(int32_t r, int32_t g, int32_t b) noexcept { CC = PackColor(r, g, b); }

void SetBkColor(int32_t r, int32_t g, int32_t b) noexcept { BC = PackColor(r, g, b); }

void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
  XLeft = static_cast<int16_t>(x1);
  YTop = static_cast<int16_t>(y1);
  XRight = static_cast<int16_t>(x2);
  YBottom = static_cast<int16_t>(y2);
}

void ClearDevice() noexcept {
  // BC in every pixel: the C library's memset where both bytes of BC are
  // alike (black, for one), the span store otherwise.
  const tColor color = BC;
  if ((color >> 8) == (color & 0xFFu)) {
    std::memset(Buf.data(), color & 0xFF, sizeof(tBuf));
  } else {
    detail::FillSpan(&Buf[0][0], sizeof(tBuf) / sizeof(tColor), color);
  }
}

void DrawHLine(int32_t y, int32_t x1, int32_t x2) noexcept { detail::FillRow(y, x1, x2, CC); }

namespace {

// Consecutive columns share their cache lines, but one column's 480 rows
// fall into few sets of the first-level cache and evict each other. Walking
// every other column upwards starts it on the lines that the column before
// touched last, which the cache still holds.
bool walk_upwards = false;

}  // namespace

void DrawVLine(int32_t x, int32_t y1, int32_t y2) noexcept {
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(kScreenWidth)) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, kScreenHeight - 1);
  if (y1 > y2) return;
  const tColor color = CC;
  tColor* const top = &Buf[static_cast<size_t>(y1)][static_cast<size_t>(x)];
  tColor* const end = top + static_cast<ptrdiff_t>(y2 - y1 + 1) * kScreenWidth;
  walk_upwards = !walk_upwards;
  if (walk_upwards) {
    for (tColor* p = end; p != top;) {
      p -= kScreenWidth;
      *p = color;
    }
  } else {
    for (tColor* p = top; p != end; p += kScreenWidth) *p = color;
  }
}

void ResetDefaults() noexcept {
  SetBkColor(0, 0, 0);
  SetColor(31, 31, 0);
  ClearDevice();
  WhereX = 1;
  WhereY = 1;
  ColorText = CC;
  ColorBgText = BC;
  XLeft = 0;
  XRight = kScreenWidth - 1;
  YTop = 0;
  YBottom = kScreenHeight - 1;
}

}  // namespace graphics
