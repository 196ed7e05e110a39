// Images: blocks of pixels taken from Buf and put back, row by row, each row
// cut to the rectangle first. A copy is a memcpy per row; the other modes
// are plain loops over a row that the compiler turns into vector code, and
// the mix by opacity works in vector lanes (image_mix.h).
#include <algorithm>
#include <cstring>

#include "core/clip_rect.h"
#include "core/image_mix.h"
#include <raster/core.h>

namespace graphics {
namespace {

using detail::MixedBlock;
using detail::Rect;

void get_image(const Rect& r, tImage& image) {
  if (r.Empty()) {
    image.Width = image.Height = 0;
    image.Pixels.clear();
    image.Alpha.clear();
    return;
  }
  const auto width = static_cast<size_t>(r.right - r.left + 1), rows = static_cast<size_t>(r.bottom - r.top + 1);
  image.Width = static_cast<int32_t>(width);
  image.Height = static_cast<int32_t>(rows);
  image.Pixels.resize(width * rows);
  image.Alpha.clear();
  for (size_t row = 0; row < rows; ++row)
    std::memcpy(&image.Pixels[row * width], detail::PixelAt(r.left, r.top + static_cast<int64_t>(row)),
                width * sizeof(tColor));
}

// The image with its top-left pixel at (x, y), the part within clip, mixed by
// the call's alpha.
void put_image(int64_t x, int64_t y, const tImage& image, tPutMode mode, int32_t alpha, const Rect& clip) noexcept {
  const auto c = static_cast<uint32_t>(std::clamp<int32_t>(alpha, 0, 255));
  if (!image.Valid() || !detail::KnownMode(mode) || image.Width == 0 || image.Height == 0 || c == 0) return;
  const Rect r = detail::CutRect(x, y, x + image.Width - 1, y + image.Height - 1, clip);
  if (r.Empty()) return;
  auto n = static_cast<size_t>(r.right - r.left + 1);
  const auto stride = static_cast<size_t>(image.Width);
  const size_t first = static_cast<size_t>(r.top - y) * stride + static_cast<size_t>(r.left - x);
  const tColor* s = image.Pixels.data() + first;
  const uint8_t* a = image.Alpha.empty() ? nullptr : image.Alpha.data() + first;
  auto rows = static_cast<size_t>(r.bottom - r.top + 1);
  // Whole rows of the screen from whole rows of the image lie one after
  // another on both sides: one block.
  if (n == kScreenWidth && stride == kScreenWidth) {
    n *= rows;
    rows = 1;
  }
  detail::PutBlock({detail::PixelAt(r.left, r.top), s, a, n, rows, static_cast<ptrdiff_t>(stride)}, mode,
                   image.Transparent, c);
}

}  // namespace

void detail::PutBlock(const MixedBlock& b, tPutMode mode, tColor transparent, uint32_t c) noexcept {
  if (b.alpha != nullptr || c != 255) {
#if RASTER_HAVE_WIDE_SPANS
    if (use_wide_spans && b.n >= 16) {
      PutMixedRowsWide(b, mode, transparent, c);
      return;
    }
#endif
    put_mixed_rows<Mixer<Lanes8, Bytes8>>(b, mode, transparent, c);
    return;
  }
#if RASTER_HAVE_WIDE_SPANS && defined(__wasm_simd128__)
  // Opaque rows put transparent, in the browser build: four steps a turn.
  if (mode == tPutMode::kTransparent) {
    PutTransparentRowsWide(b, transparent);
    return;
  }
#endif
  with_row_putter(mode, transparent, false, 255, [&](auto row) {
    tColor* d = b.d;
    const tColor* s = b.s;
    // Read once, as the stores through d could change them for all the
    // compiler knows.
    const size_t n = b.n, rows = b.rows;
    const ptrdiff_t stride = b.stride;
    for (size_t k = 0; k < rows; ++k, s += stride, d += kScreenWidth) row(d, s, nullptr, n);
  });
}

void GetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tImage& image) {
  get_image(detail::CutRect(int64_t{x1} + XLeft, int64_t{y1} + YTop, int64_t{x2} + XLeft, int64_t{y2} + YTop,
                            detail::ViewportOnScreen()),
            image);
}

void DrawGetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tImage& image) {
  get_image(detail::CutRect(x1, y1, x2, y2, detail::kScreenRect), image);
}

void PutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode) noexcept { PutImage(x, y, image, mode, 255); }

void PutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode, int32_t alpha) noexcept {
  put_image(int64_t{x} + XLeft, int64_t{y} + YTop, image, mode, alpha, detail::ViewportOnScreen());
}

void DrawPutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode) noexcept {
  DrawPutImage(x, y, image, mode, 255);
}

void DrawPutImage(int32_t x, int32_t y, const tImage& image, tPutMode mode, int32_t alpha) noexcept {
  put_image(x, y, image, mode, alpha, detail::kScreenRect);
}

}  // namespace graphics
