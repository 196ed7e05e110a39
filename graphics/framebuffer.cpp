// The frame buffer, the drawing colours, the viewport and the span writers.
#include <algorithm>
#include <cstring>

#include "graphics/graphics.h"

namespace graphics {

// These starting values match what ResetDefaults restores, so a change to one needs the same
// change in the other.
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
  // BC in both halves of a 32-bit word, stored over the whole buffer.
  const uint32_t pattern = uint32_t{BC} * 0x10001u;
  auto* word = reinterpret_cast<unsigned char*>(Buf.data());
  // 640 * 480 * 2 bytes is 614,400, which makes 153,600 words with no odd pixel left over.
  constexpr size_t kWords = sizeof(tBuf) / 4;
  if (BC == 0) {
    std::memset(word, 0, sizeof(tBuf));
    return;
  }
  // Both halves of the pattern are equal, so pixels come out right in either byte order.
  for (size_t i = 0; i < kWords; ++i) std::memcpy(word + 4 * i, &pattern, 4);
}

void DrawHLine(int32_t y, int32_t x1, int32_t x2) noexcept {
  // A negative row turns into a huge unsigned value, so one comparison rejects both sides.
  if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(kScreenHeight)) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  // Catches spans wholly off the screen too: columns 700 to 800 are cut to 700 to 639.
  if (x1 > x2) return;
  tColor* p = &Buf[static_cast<size_t>(y)][static_cast<size_t>(x1)];
  std::fill(p, p + (x2 - x1 + 1), CC);
}

void DrawVLine(int32_t x, int32_t y1, int32_t y2) noexcept {
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(kScreenWidth)) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, kScreenHeight - 1);
  if (y1 > y2) return;
  // A local copy, since stores through p could otherwise alias CC and force a reload per pixel.
  const tColor color = CC;
  tColor* p = &Buf[static_cast<size_t>(y1)][static_cast<size_t>(x)];
  tColor* const end = p + static_cast<ptrdiff_t>(y2 - y1 + 1) * kScreenWidth;
  for (; p != end; p += kScreenWidth) *p = color;
}

void ResetDefaults() noexcept {
  SetBkColor(0, 0, 0);
  SetColor(31, 31, 0);
  // Must follow SetBkColor, because the clear uses the current BC; likewise the text colours below
  // copy CC and BC once reset.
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

void StartGraphicsUnit() {
  ResetDefaults();
  InitText();
}

}  // namespace graphics
