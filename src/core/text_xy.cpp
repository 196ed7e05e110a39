// Text at any pixel: the glyphs' set bits over the picture, cut to a
// rectangle, from TextMassiv or a font of another height. A cell row that lies wholly inside takes one 16-byte load and
// store, its set pixels merged in under a mask; a cell cut by an edge of the
// rectangle is drawn pixel by pixel. Only the characters whose cells reach the
// rectangle are visited.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/clip_rect.h"
#include "core/span_fill.h"
#include <raster/core.h>

namespace graphics {
namespace {

using detail::Rect;

// Where the glyphs' rows come from: TextMassiv, or a font of any height.
struct Glyphs {
  const tFont* font;  // null: TextMassiv
  int64_t height;

  [[nodiscard]] const uint8_t* Of(char c) const noexcept {
    const auto code = static_cast<unsigned char>(c);
    return font == nullptr ? TextMassiv[code].data() : font->Rows.data() + static_cast<size_t>(height) * code;
  }
};
constexpr Glyphs kTextMassiv{nullptr, kCellHeight};

// For each half of a glyph row byte (bits 7 to 4, or 3 to 0), the masks of its
// four pixels as one 64-bit word in memory order: all ones where the bit is
// set, the half's highest bit the leftmost pixel.
constexpr std::array<uint64_t, 16> kNibbleMasks = [] {
  std::array<uint64_t, 16> masks{};
  for (size_t nibble = 0; nibble < masks.size(); ++nibble)
    for (uint64_t k = 0; k < 4; ++k)
      if ((nibble >> (3 - k)) & 1) masks[nibble] |= uint64_t{0xFFFF} << (16 * k);
  return masks;
}();

// The set bits of one row byte as ink over the eight pixels from p, all of
// which lie inside.
void merge_row(tColor* p, uint8_t bits, uint64_t ink) noexcept {
  uint64_t pixels[2];
  std::memcpy(pixels, p, sizeof pixels);
  const uint64_t high = kNibbleMasks[bits >> 4], low = kNibbleMasks[bits & 0x0F];
  pixels[0] = (pixels[0] & ~high) | (ink & high);
  pixels[1] = (pixels[1] & ~low) | (ink & low);
  std::memcpy(p, pixels, sizeof pixels);
}

// floor(n / 8) for any n.
[[nodiscard]] int64_t cells_below(int64_t n) noexcept { return n >= 0 ? n / 8 : -((-n + 7) / 8); }

// Rows top .. bottom of the glyph's cell at (left, y), all inside the clip
// rectangle's rows; the columns cut to it.
void draw_cell(const uint8_t* glyph, int64_t left, int64_t y, int64_t top, int64_t bottom,
               const Rect& clip) noexcept {
  const tColor ink = ColorText;
  if (left >= clip.left && left + kCellWidth - 1 <= clip.right) {
    const uint64_t ink4 = uint64_t{ink} * 0x0001000100010001u;
    for (int64_t row = top; row <= bottom; ++row) {
      const uint8_t bits = glyph[static_cast<size_t>(row - y)];
      if (bits != 0) merge_row(detail::PixelAt(left, row), bits, ink4);
    }
    return;
  }
  const int64_t from = std::max(left, clip.left), to = std::min(left + kCellWidth - 1, clip.right);
  for (int64_t row = top; row <= bottom; ++row) {
    const uint8_t bits = glyph[static_cast<size_t>(row - y)];
    for (int64_t x = from; x <= to; ++x)
      if ((bits >> (7 - (x - left))) & 1) *detail::PixelAt(x, row) = ink;
  }
}

void out_text(int64_t x, int64_t y, std::string_view s, const Glyphs& glyphs, const Rect& clip) noexcept {
  if (s.empty() || clip.Empty()) return;
  const int64_t top = std::max(y, clip.top), bottom = std::min(y + glyphs.height - 1, clip.bottom);
  if (top > bottom) return;
  // Character k's cell covers columns x + 8k .. x + 8k + 7: those from the
  // first that reaches clip.left to the last that starts by clip.right.
  const int64_t first = std::max<int64_t>(0, cells_below(clip.left - x));
  const int64_t last = std::min(static_cast<int64_t>(s.size() - 1), cells_below(clip.right - x));
  for (int64_t k = first; k <= last; ++k)
    draw_cell(glyphs.Of(s[static_cast<size_t>(k)]), x + kCellWidth * k, y, top, bottom, clip);
}

// The glyphs at scale: for each screen row of each visible cell, its glyph
// row's runs of set bits as spans, each run's columns scale times as wide.
void out_text_scaled(int64_t x, int64_t y, std::string_view s, int64_t scale, const Glyphs& glyphs,
                     const Rect& clip) noexcept {
  if (scale < 1) return;
  if (scale == 1) {
    out_text(x, y, s, glyphs, clip);
    return;
  }
  if (s.empty() || clip.Empty()) return;
  const int64_t width = kCellWidth * scale;
  const int64_t top = std::max(y, clip.top), bottom = std::min(y + glyphs.height * scale - 1, clip.bottom);
  if (top > bottom) return;
  const auto cell_of = [width](int64_t n) { return n >= 0 ? n / width : -((-n + width - 1) / width); };
  const int64_t first = std::max<int64_t>(0, cell_of(clip.left - x));
  const int64_t last = std::min(static_cast<int64_t>(s.size() - 1), cell_of(clip.right - x));
  const tColor ink = ColorText;
  for (int64_t py = top; py <= bottom; ++py) {
    const auto glyph_row = static_cast<size_t>((py - y) / scale);
    for (int64_t k = first; k <= last; ++k) {
      const uint8_t bits = glyphs.Of(s[static_cast<size_t>(k)])[glyph_row];
      const int64_t left = x + width * k;
      for (int b = 0; b < kCellWidth;) {
        if (((bits >> (7 - b)) & 1) == 0) {
          ++b;
          continue;
        }
        int end = b;
        while (end + 1 < kCellWidth && ((bits >> (6 - end)) & 1) != 0) ++end;
        const int64_t from = std::max(left + b * scale, clip.left), to = std::min(left + (end + 1) * scale - 1, clip.right);
        if (from <= to) detail::FillSpan(detail::PixelAt(from, py), static_cast<size_t>(to - from + 1), ink);
        b = end + 1;
      }
    }
  }
}

}  // namespace

void OutTextXY(int32_t x, int32_t y, std::string_view s, int32_t scale) noexcept {
  out_text_scaled(int64_t{x} + XLeft, int64_t{y} + YTop, s, scale, kTextMassiv, detail::ViewportOnScreen());
}

void DrawOutTextXY(int32_t x, int32_t y, std::string_view s, int32_t scale) noexcept {
  out_text_scaled(x, y, s, scale, kTextMassiv, detail::kScreenRect);
}

void OutTextXY(int32_t x, int32_t y, std::string_view s) noexcept {
  out_text(int64_t{x} + XLeft, int64_t{y} + YTop, s, kTextMassiv, detail::ViewportOnScreen());
}

void DrawOutTextXY(int32_t x, int32_t y, std::string_view s) noexcept {
  out_text(x, y, s, kTextMassiv, detail::kScreenRect);
}

void OutTextXY(int32_t x, int32_t y, std::string_view s, const tFont& font, int32_t scale) noexcept {
  if (font.Valid())
    out_text_scaled(int64_t{x} + XLeft, int64_t{y} + YTop, s, scale, {&font, font.Height}, detail::ViewportOnScreen());
}

void DrawOutTextXY(int32_t x, int32_t y, std::string_view s, const tFont& font, int32_t scale) noexcept {
  if (font.Valid()) out_text_scaled(x, y, s, scale, {&font, font.Height}, detail::kScreenRect);
}

}  // namespace graphics
