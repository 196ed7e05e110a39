// Filled rectangles: one span per row, or one span over the whole block when
// the rectangle spans whole rows, which lie one after another in Buf.
#include "core/clip_rect.h"
#include <raster/core.h>
#include "core/span_fill.h"

namespace graphics {

void detail::FillRect(const Rect& r, tColor c) noexcept {
  if (r.Empty()) return;
  const auto width = static_cast<size_t>(r.right - r.left + 1), rows = static_cast<size_t>(r.bottom - r.top + 1);
  tColor* p = PixelAt(r.left, r.top);
  if (width == kScreenWidth) {
    FillSpan(p, width * rows, c);
    return;
  }
  for (size_t row = 0; row < rows; ++row, p += kScreenWidth) FillSpan(p, width, c);
}

void Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
  detail::FillRect(detail::CutRect(int64_t{x1} + XLeft, int64_t{y1} + YTop, int64_t{x2} + XLeft, int64_t{y2} + YTop,
                                   detail::ViewportOnScreen()),
                   CC);
}

void DrawBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
  detail::FillRect(detail::CutRect(x1, y1, x2, y2, detail::kScreenRect), CC);
}

}  // namespace graphics
