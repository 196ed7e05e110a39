// The rectangle that a procedure may draw in, in screen coordinates: the
// screen itself for the Draw forms, the viewport cut to the screen for the
// clipped ones. Coordinates that reach it are carried in 64 bits, so a 32-bit
// coordinate plus a 16-bit origin never overflows. Internal to the graphics
// unit.
#pragma once

#include <algorithm>
#include <cstdint>

#include <raster/core.h>

namespace graphics::detail {

// Columns left to right and rows top to bottom, all four included; empty when
// either pair is inverted.
struct Rect {
  int64_t left, top, right, bottom;

  [[nodiscard]] bool Empty() const noexcept { return left > right || top > bottom; }
};

inline constexpr Rect kScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// The viewport's part of the screen; empty for an inverted viewport or one
// wholly off the screen.
[[nodiscard]] inline Rect ViewportOnScreen() noexcept {
  return {std::max<int64_t>(XLeft, 0), std::max<int64_t>(YTop, 0), std::min<int64_t>(XRight, kScreenWidth - 1),
          std::min<int64_t>(YBottom, kScreenHeight - 1)};
}

// The rectangle with opposite corners (x1, y1) and (x2, y2), in either order,
// cut to clip.
[[nodiscard]] inline Rect CutRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Rect& clip) noexcept {
  return {std::max(std::min(x1, x2), clip.left), std::max(std::min(y1, y2), clip.top),
          std::min(std::max(x1, x2), clip.right), std::min(std::max(y1, y2), clip.bottom)};
}

// Stores c over every pixel of r, which lies on the screen: one span per row,
// or one over the whole block when r spans whole rows; nothing when r is
// empty. Defined in bar.cpp.
void FillRect(const Rect& r, tColor c) noexcept;

// The address of pixel (x, y), which lies on the screen.
[[nodiscard]] inline tColor* PixelAt(int64_t x, int64_t y) noexcept {
  return &Buf[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

}  // namespace graphics::detail
