// A plain per-pixel reference of the graphics unit's drawing, written from
// the rules of each procedure rather than from its code: every pixel goes
// through one bounds-checked Plot, lines are walked step by step with their
// error term, spans and cells are painted pixel by pixel. Slow and obvious on
// purpose; the differential check (fuzz/differential.h) compares the
// library's results with it. The presentation has its reference beside it
// (adapter.h).
//
// Beyond the limits that callers must respect, it follows what graphics.h
// promises: pixels, spans and lines off the screen are cut to it, a viewport
// off the screen clips to what lies on the screen, a text cursor outside the
// grid draws nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/clip_arithmetic.h"
#include <raster/core.h>
#include "reference/ellipse.h"
#include "reference/fill.h"
#include "reference/frame.h"
#include "reference/line.h"
#include "reference/text.h"

namespace reference {

// The drawing state and the frame buffer of the unit, and its procedures.
class Graphics {
 public:
  // Lines up to this many steps are walked; longer ones are cut to the screen
  // by the rounding rule, which gives the walk's pixels without the walk.
  static constexpr int64_t kWalkedSteps = 1 << 12;

  graphics::tBuf buf{};
  graphics::tColor cc = 0, bc = 0, color_text = 0, color_bg_text = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t where_x = 1, where_y = 1;

  // The unit's start-up values.
  void ResetDefaults() {
    bc = Pack(0, 0, 0);
    cc = Pack(31, 31, 0);
    ClearDevice();
    where_x = where_y = 1;
    color_text = cc;
    color_bg_text = bc;
    left = top = 0;
    right = static_cast<int16_t>(kWidth - 1);
    bottom = static_cast<int16_t>(kHeight - 1);
  }

  void Plot(int64_t x, int64_t y) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) buf[static_cast<size_t>(y)][static_cast<size_t>(x)] = cc;
  }
  [[nodiscard]] graphics::tColor Pixel(int64_t x, int64_t y) const {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight ? buf[static_cast<size_t>(y)][static_cast<size_t>(x)] : 0;
  }

  void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    left = Low16(x1);
    top = Low16(y1);
    right = Low16(x2);
    bottom = Low16(y2);
  }

  void ClearDevice() { FillFrame(bc, buf); }

  // Only the part of a span that can lie on the screen is visited.
  void DrawHLine(int64_t y, int64_t x1, int64_t x2) {
    for (int64_t x = std::max<int64_t>(x1, -1); x <= std::min<int64_t>(x2, kWidth); ++x) Plot(x, y);
  }
  void DrawVLine(int64_t x, int64_t y1, int64_t y2) {
    for (int64_t y = std::max<int64_t>(y1, -1); y <= std::min<int64_t>(y2, kHeight); ++y) Plot(x, y);
  }

  void DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (std::max(std::abs(x2 - x1), std::abs(y2 - y1)) <= kWalkedSteps) {
      WalkLine(x1, y1, x2, y2, [this](int64_t x, int64_t y) { Plot(x, y); });
    } else {
      RoundLine(x1, y1, x2, y2, kWidth, kHeight, [this](int64_t x, int64_t y) { Plot(x, y); });
    }
  }

  // Clipped against the viewport, each move by the library's own offset
  // arithmetic. Returns false if the clip did not end in four passes.
  bool Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    x1 += left;
    x2 += left;
    y1 += top;
    y2 += top;
    const ClipOutcome clip = ClipToBounds(x1, y1, x2, y2, left, top, right, bottom, graphics::detail::ClipOffset);
    if (clip == ClipOutcome::kAccepted) DrawLine(x1, y1, x2, y2);
    return clip != ClipOutcome::kUnended;
  }

  bool Rectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    bool ended = Line(x1, y1, x2, y1);
    ended = Line(x1, y2, x2, y2) && ended;
    ended = Line(x1, y1, x1, y2) && ended;
    return Line(x2, y1, x2, y2) && ended;
  }

  // Edges 1-2 ... (n-1)-n, then 1-n; n is cut to the vertices there are.
  template <typename Edge>
  static void Outline(int32_t n, std::span<const graphics::tPoint> p, Edge edge) {
    const int64_t count = std::min<int64_t>(n, static_cast<int64_t>(p.size()));
    if (count <= 0) return;
    for (size_t i = 0; i + 1 < static_cast<size_t>(count); ++i) edge(p[i], p[i + 1]);
    edge(p[0], p[static_cast<size_t>(count) - 1]);
  }
  bool DrawPoly(int32_t n, const std::vector<graphics::tPoint>& p) {
    bool ended = true;
    Outline(n, p, [&](graphics::tPoint a, graphics::tPoint b) { ended = Line(a.x, a.y, b.x, b.y) && ended; });
    return ended;
  }
  void DrawDrawPoly(int32_t n, const std::vector<graphics::tPoint>& p) {
    Outline(n, p, [&](graphics::tPoint a, graphics::tPoint b) { DrawLine(a.x, a.y, b.x, b.y); });
  }

  // --- Filled polygons ---

  // The fill (fill.h), then the outline through Line, moved back by the
  // viewport origin so that it lands on the fill.
  void DrawFillPoly(int32_t n, const std::vector<graphics::tPoint>& vertices) {
    const int64_t count = std::min<int64_t>(n, static_cast<int64_t>(vertices.size()));
    if (count <= 2) return;
    const std::span<const graphics::tPoint> p(vertices.data(), static_cast<size_t>(count));
    FillSpans(buf, cc, p);
    Outline(static_cast<int32_t>(count), p, [&](graphics::tPoint a, graphics::tPoint b) {
      Line(int64_t{a.x} - left, int64_t{a.y} - top, int64_t{b.x} - left, int64_t{b.y} - top);
    });
  }

  // Moved by the viewport origin in 16 bits, clipped left, right, top and
  // bottom, then filled. Nothing for more than 1000 vertices, or when a pass
  // leaves none or more than 1000.
  void FillPoly(int32_t n, const std::vector<graphics::tPoint>& vertices) {
    if (n <= 0) return;
    const size_t count = std::min<size_t>(static_cast<size_t>(n), vertices.size());
    if (count == 0 || count > 1000) return;
    std::vector<graphics::tPoint> a(count);
    for (size_t i = 0; i < count; ++i) a[i] = {Low16(vertices[i].x + left), Low16(vertices[i].y + top)};
    const bool by_x = true, by_y = false;
    for (const auto& [tested_x, keep_above, bound] : {std::tuple{by_x, true, left}, std::tuple{by_x, false, right},
                                                      std::tuple{by_y, true, top}, std::tuple{by_y, false, bottom}}) {
      a = ClipPass(a, tested_x, keep_above, bound);
      if (a.empty() || a.size() > 1000) return;
    }
    DrawFillPoly(static_cast<int32_t>(a.size()), a);
  }

  // --- Text ---

  [[nodiscard]] bool CursorInGrid() const { return where_x >= 1 && where_x <= 80 && where_y >= 1 && where_y <= 30; }

  void PutChar(char c) {
    if (CursorInGrid()) PaintCell(static_cast<unsigned char>(c));
  }

  void WriteS(std::string_view s) {
    if (!CursorInGrid()) return;
    for (char c : s) {
      PaintCell(static_cast<unsigned char>(c));
      Advance();
    }
  }

  void WriteI(int32_t n) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    WriteS(std::string_view(text, static_cast<size_t>(length)));
  }

  void WriteSF(std::string_view s, int32_t w) {
    if (!CursorInGrid()) return;
    const int64_t field = std::abs(int64_t{w});
    const int64_t spaces = std::max<int64_t>(field - static_cast<int64_t>(s.size()), 0);
    if (w >= 0) {
      WriteSpaces(spaces);
      WriteS(s);
    } else {
      WriteS(s);
      WriteSpaces(spaces);
    }
  }

  void WriteIF(int32_t n, int32_t w) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    WriteSF(std::string_view(text, static_cast<size_t>(length)), w);
  }

  // --- Bars, circles and ellipses, text at any pixel, images ---

  // A rectangle of the screen, all four bounds included.
  struct Box {
    int64_t left, top, right, bottom;
  };
  static constexpr Box kScreen{0, 0, kWidth - 1, kHeight - 1};
  // What the clipped procedures may draw in: the viewport's part of the screen.
  [[nodiscard]] Box Viewport() const {
    return {std::max<int64_t>(left, 0), std::max<int64_t>(top, 0), std::min<int64_t>(right, kWidth - 1),
            std::min<int64_t>(bottom, kHeight - 1)};
  }

  // Every pixel from (x1, y1) to (x2, y2), corners in either order, that lies
  // in clip.
  void BarIn(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Box clip) {
    for (int64_t y = std::max(std::min(y1, y2), clip.top); y <= std::min(std::max(y1, y2), clip.bottom); ++y)
      for (int64_t x = std::max(std::min(x1, x2), clip.left); x <= std::min(std::max(x1, x2), clip.right); ++x)
        Plot(x, y);
  }
  void Bar(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    BarIn(x1 + left, y1 + top, x2 + left, y2 + top, Viewport());
  }
  void DrawBar(int64_t x1, int64_t y1, int64_t x2, int64_t y2) { BarIn(x1, y1, x2, y2, kScreen); }

  // The ellipse's pixels that lie in clip, row by row: each row's filled
  // pixels are the span out to its half width (the rule makes every row one
  // span), and its outline pixels those at the span's ends or beyond the
  // span of the next row out, the two neighbours that can lie outside.
  void EllipseIn(int64_t cx, int64_t cy, int64_t a, int64_t b, bool filled, Box clip) {
    if (a < 0 || b < 0) return;
    for (int64_t y = std::max(cy - b, clip.top); y <= std::min(cy + b, clip.bottom); ++y) {
      const int64_t dy = std::abs(y - cy), width = EllipseHalfWidth(a, b, dy);
      const int64_t beyond = EllipseHalfWidth(a, b, dy + 1);
      for (int64_t x = std::max(cx - width, clip.left); x <= std::min(cx + width, clip.right); ++x) {
        const int64_t dx = std::abs(x - cx);
        if (filled || dx == width || dx > beyond) Plot(x, y);
      }
    }
  }
  void Ellipse(int64_t x, int64_t y, int64_t a, int64_t b, bool filled) {
    EllipseIn(x + left, y + top, a, b, filled, Viewport());
  }
  void DrawEllipse(int64_t x, int64_t y, int64_t a, int64_t b, bool filled) { EllipseIn(x, y, a, b, filled, kScreen); }

  // Each set bit of each character's glyph, character k's cell at (x + 8k, y).
  void OutTextIn(int64_t x, int64_t y, std::string_view s, Box clip) {
    for (size_t k = 0; k < s.size(); ++k) {
      const int64_t cell = x + 8 * static_cast<int64_t>(k);
      if (cell > clip.right) break;
      ForEachCellPixel(graphics::TextMassiv[static_cast<unsigned char>(s[k])], 1, 0,
                       [&](size_t dx, size_t dy, graphics::tColor set) {
                         const int64_t px = cell + static_cast<int64_t>(dx), py = y + static_cast<int64_t>(dy);
                         if (set != 0 && px >= clip.left && px <= clip.right && py >= clip.top && py <= clip.bottom)
                           buf[static_cast<size_t>(py)][static_cast<size_t>(px)] = color_text;
                       });
    }
  }
  // Each screen pixel of a visible cell at scale: the glyph bit under it,
  // glyph_of(code) the rows of a glyph glyph_height rows high.
  template <typename GlyphOf>
  void OutTextScaledIn(int64_t x, int64_t y, std::string_view s, int64_t scale, Box clip, int64_t glyph_height,
                       GlyphOf glyph_of) {
    if (scale < 1) return;
    const int64_t width = 8 * scale, height = glyph_height * scale;
    for (size_t k = 0; k < s.size(); ++k) {
      const int64_t cell = x + width * static_cast<int64_t>(k);
      if (cell > clip.right) break;
      if (cell + width - 1 < clip.left) continue;
      const uint8_t* glyph = glyph_of(static_cast<unsigned char>(s[k]));
      for (int64_t py = std::max(y, clip.top); py <= std::min(y + height - 1, clip.bottom); ++py)
        for (int64_t px = std::max(cell, clip.left); px <= std::min(cell + width - 1, clip.right); ++px) {
          const auto row = static_cast<size_t>((py - y) / scale);
          const int64_t column = (px - cell) / scale;
          if (((glyph[row] >> (7 - column)) & 1) != 0) buf[static_cast<size_t>(py)][static_cast<size_t>(px)] = color_text;
        }
    }
  }
  void OutTextScaledIn(int64_t x, int64_t y, std::string_view s, int64_t scale, Box clip) {
    OutTextScaledIn(x, y, s, scale, clip, 16, [](unsigned char c) { return graphics::TextMassiv[c].data(); });
  }
  void OutTextXY(int64_t x, int64_t y, std::string_view s, int64_t scale) {
    OutTextScaledIn(x + left, y + top, s, scale, Viewport());
  }
  void DrawOutTextXY(int64_t x, int64_t y, std::string_view s, int64_t scale) { OutTextScaledIn(x, y, s, scale, kScreen); }
  // A font of any height: its glyph c is the font's rows from height * c on.
  void OutTextFontIn(int64_t x, int64_t y, std::string_view s, const graphics::tFont& font, int64_t scale, Box clip) {
    if (!font.Valid()) return;
    OutTextScaledIn(x, y, s, scale, clip, font.Height, [&font](unsigned char c) {
      return font.Rows.data() + static_cast<size_t>(font.Height) * c;
    });
  }
  void OutTextXY(int64_t x, int64_t y, std::string_view s, const graphics::tFont& font, int64_t scale) {
    OutTextFontIn(x + left, y + top, s, font, scale, Viewport());
  }
  void DrawOutTextXY(int64_t x, int64_t y, std::string_view s, const graphics::tFont& font, int64_t scale) {
    OutTextFontIn(x, y, s, font, scale, kScreen);
  }
  void OutTextXY(int64_t x, int64_t y, std::string_view s) { OutTextIn(x + left, y + top, s, Viewport()); }
  void DrawOutTextXY(int64_t x, int64_t y, std::string_view s) { OutTextIn(x, y, s, kScreen); }

  // The pixels of the rectangle that lie in clip, row by row.
  void GetImageIn(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Box clip, graphics::tImage& image) const {
    const int64_t l = std::max(std::min(x1, x2), clip.left), r = std::min(std::max(x1, x2), clip.right);
    const int64_t t = std::max(std::min(y1, y2), clip.top), b = std::min(std::max(y1, y2), clip.bottom);
    image.Pixels.clear();
    image.Alpha.clear();
    image.Width = image.Height = 0;
    if (l > r || t > b) return;
    image.Width = static_cast<int32_t>(r - l + 1);
    image.Height = static_cast<int32_t>(b - t + 1);
    for (int64_t y = t; y <= b; ++y)
      for (int64_t x = l; x <= r; ++x) image.Pixels.push_back(Pixel(x, y));
  }
  void GetImage(int64_t x1, int64_t y1, int64_t x2, int64_t y2, graphics::tImage& image) const {
    GetImageIn(x1 + left, y1 + top, x2 + left, y2 + top, Viewport(), image);
  }
  void DrawGetImage(int64_t x1, int64_t y1, int64_t x2, int64_t y2, graphics::tImage& image) const {
    GetImageIn(x1, y1, x2, y2, kScreen, image);
  }

  // The mode's result r for the pixel s over d, field by field for the
  // channel modes; false for a mode outside the list.
  static bool Combine(graphics::tPutMode mode, graphics::tColor d, graphics::tColor s, graphics::tColor& r) {
    namespace g = graphics;
    switch (mode) {
      case g::tPutMode::kCopy: case g::tPutMode::kTransparent: r = s; return true;
      case g::tPutMode::kXor: r = static_cast<g::tColor>(d ^ s); return true;
      case g::tPutMode::kAnd: r = static_cast<g::tColor>(d & s); return true;
      case g::tPutMode::kOr: r = static_cast<g::tColor>(d | s); return true;
      case g::tPutMode::kNot: r = static_cast<g::tColor>(~s); return true;
      case g::tPutMode::kAdd:
      case g::tPutMode::kMultiply: {
        r = 0;
        for (const auto& [shift, top] : {std::pair{11, 31}, std::pair{5, 63}, std::pair{0, 31}}) {
          const int64_t dc = d >> shift & top, sc = s >> shift & top;
          const int64_t rc = mode == g::tPutMode::kAdd ? std::min<int64_t>(dc + sc, top) : RoundedQuotient(dc * sc, top);
          r = static_cast<g::tColor>(r | rc << shift);
        }
        return true;
      }
    }
    return false;
  }

  // n / d rounded to the nearest, for n >= 0 and d > 0 odd (no halves).
  static int64_t RoundedQuotient(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return 2 * (n - q * d) > d ? q + 1 : q;
  }

  // r over d with opacity a, field by field.
  static graphics::tColor Mix(graphics::tColor d, graphics::tColor r, int64_t a) {
    graphics::tColor out = 0;
    for (const auto& [shift, top] : {std::pair{11, 31}, std::pair{5, 63}, std::pair{0, 31}}) {
      const int64_t dc = d >> shift & top, rc = r >> shift & top;
      out = static_cast<graphics::tColor>(out | RoundedQuotient(rc * a + dc * (255 - a), 255) << shift);
    }
    return out;
  }

  // Whether the image is one the procedures draw: sizes and planes as Valid
  // says, written out.
  static bool Drawable(const graphics::tImage& image) {
    const int64_t w = image.Width, h = image.Height;
    if (w < 0 || h < 0 || static_cast<uint64_t>(w * h) > image.Pixels.size()) return false;
    return image.Alpha.empty() || static_cast<uint64_t>(w * h) <= image.Alpha.size();
  }

  // Image pixel i put onto the pixel (px, py), which lies on the screen:
  // combined by mode, then mixed by its opacity with the call's alpha c.
  // False for a mode outside the list.
  bool PutOne(int64_t px, int64_t py, const graphics::tImage& image, size_t i, graphics::tPutMode mode, int64_t c) {
    const graphics::tColor s = image.Pixels[i];
    graphics::tColor& d = buf[static_cast<size_t>(py)][static_cast<size_t>(px)];
    graphics::tColor r = 0;
    if (!Combine(mode, d, s, r)) return false;
    if (mode == graphics::tPutMode::kTransparent && s == image.Transparent) return true;
    const int64_t a = RoundedQuotient((image.Alpha.empty() ? 255 : image.Alpha[i]) * c, 255);
    d = Mix(d, r, a);
    return true;
  }

  // Image pixel (i, j) onto (x + i, y + j) where that lies in clip, combined
  // by mode and mixed by its opacity.
  void PutImageIn(int64_t x, int64_t y, const graphics::tImage& image, graphics::tPutMode mode, int32_t alpha,
                  Box clip) {
    if (!Drawable(image)) return;
    const int64_t w = image.Width, h = image.Height, c = std::clamp<int64_t>(alpha, 0, 255);
    for (int64_t py = std::max(y, clip.top); py <= std::min(y + h - 1, clip.bottom); ++py)
      for (int64_t px = std::max(x, clip.left); px <= std::min(x + w - 1, clip.right); ++px)
        if (!PutOne(px, py, image, static_cast<size_t>((py - y) * w + (px - x)), mode, c)) return;
  }
  void PutImage(int64_t x, int64_t y, const graphics::tImage& image, graphics::tPutMode mode, int32_t alpha = 255) {
    PutImageIn(x + left, y + top, image, mode, alpha, Viewport());
  }
  void DrawPutImage(int64_t x, int64_t y, const graphics::tImage& image, graphics::tPutMode mode,
                    int32_t alpha = 255) {
    PutImageIn(x, y, image, mode, alpha, kScreen);
  }

  // --- Sprites ---

  // A sprite's part (cut to the image), turned size w' x h' and picture size
  // W x H; valid false when the sprite draws nothing.
  struct SpritePicture {
    bool valid = false;
    int64_t part_left = 0, part_top = 0, turned_w = 0, turned_h = 0, w = 0, h = 0;
    unsigned turn = 0;
  };
  static SpritePicture PictureOf(const graphics::tImage& image, const graphics::tSprite& sprite) {
    SpritePicture p;
    const auto turn = static_cast<unsigned>(sprite.Turn);
    if (!Drawable(image) || turn > 7 || sprite.ScaledWidth < 0 || sprite.ScaledHeight < 0) return p;
    if (static_cast<unsigned>(sprite.Mode) > static_cast<unsigned>(graphics::tPutMode::kMultiply)) return p;
    const int64_t l = std::max<int64_t>(sprite.Left, 0), t = std::max<int64_t>(sprite.Top, 0);
    const int64_t r = std::min<int64_t>(int64_t{sprite.Left} + sprite.Width, image.Width);
    const int64_t b = std::min<int64_t>(int64_t{sprite.Top} + sprite.Height, image.Height);
    if (l >= r || t >= b) return p;
    p = {true, l, t, (turn & 4) != 0 ? b - t : r - l, (turn & 4) != 0 ? r - l : b - t, 0, 0, turn};
    p.w = sprite.ScaledWidth == 0 ? p.turned_w : sprite.ScaledWidth;
    p.h = sprite.ScaledHeight == 0 ? p.turned_h : sprite.ScaledHeight;
    return p;
  }

  // The image pixel that picture pixel (u, v) shows: sampled under its
  // centre, then the flips, then the swap.
  static size_t Shown(const SpritePicture& p, const graphics::tImage& image, int64_t u, int64_t v) {
    int64_t tu = static_cast<int64_t>((static_cast<Int128>(2 * u + 1) * p.turned_w) / (2 * p.w));
    int64_t tv = static_cast<int64_t>((static_cast<Int128>(2 * v + 1) * p.turned_h) / (2 * p.h));
    if ((p.turn & 1) != 0) tu = p.turned_w - 1 - tu;
    if ((p.turn & 2) != 0) tv = p.turned_h - 1 - tv;
    const int64_t i = (p.turn & 4) != 0 ? tv : tu, j = (p.turn & 4) != 0 ? tu : tv;
    return static_cast<size_t>((p.part_top + j) * image.Width + p.part_left + i);
  }

  void PutSpriteIn(int64_t x, int64_t y, const graphics::tImage& image, const graphics::tSprite& sprite, Box clip) {
    const SpritePicture p = PictureOf(image, sprite);
    if (!p.valid) return;
    const int64_t c = std::clamp<int64_t>(sprite.Alpha, 0, 255);
    for (int64_t py = std::max(y, clip.top); py <= std::min(y + p.h - 1, clip.bottom); ++py)
      for (int64_t px = std::max(x, clip.left); px <= std::min(x + p.w - 1, clip.right); ++px)
        PutOne(px, py, image, Shown(p, image, px - x, py - y), sprite.Mode, c);
  }
  void PutSprite(int64_t x, int64_t y, const graphics::tImage& image, const graphics::tSprite& sprite) {
    PutSpriteIn(x + left, y + top, image, sprite, Viewport());
  }
  void DrawPutSprite(int64_t x, int64_t y, const graphics::tImage& image, const graphics::tSprite& sprite) {
    PutSpriteIn(x, y, image, sprite, kScreen);
  }

  // --- Palette images ---

  // Each pixel's colour from the palette, put as PutOne puts a colour word of
  // full opacity mixed by the call's alpha; the transparent index skipped.
  void PutImage8In(int64_t x, int64_t y, const graphics::tImage8& image, const graphics::tPalette& palette,
                   graphics::tPutMode mode, int32_t alpha, Box clip) {
    const int64_t w = image.Width, h = image.Height;
    if (w < 0 || h < 0 || static_cast<uint64_t>(w * h) > image.Pixels.size()) return;
    const int64_t c = std::clamp<int64_t>(alpha, 0, 255);
    for (int64_t py = std::max(y, clip.top); py <= std::min(y + h - 1, clip.bottom); ++py)
      for (int64_t px = std::max(x, clip.left); px <= std::min(x + w - 1, clip.right); ++px) {
        const uint8_t index = image.Pixels[static_cast<size_t>((py - y) * w + (px - x))];
        graphics::tColor& d = buf[static_cast<size_t>(py)][static_cast<size_t>(px)];
        graphics::tColor r = 0;
        if (!Combine(mode, d, palette[index], r)) return;
        if (mode == graphics::tPutMode::kTransparent && index == image.Transparent) continue;
        d = Mix(d, r, c);
      }
  }
  void PutImage8(int64_t x, int64_t y, const graphics::tImage8& image, const graphics::tPalette& palette,
                 graphics::tPutMode mode, int32_t alpha = 255) {
    PutImage8In(x + left, y + top, image, palette, mode, alpha, Viewport());
  }
  void DrawPutImage8(int64_t x, int64_t y, const graphics::tImage8& image, const graphics::tPalette& palette,
                     graphics::tPutMode mode, int32_t alpha = 255) {
    PutImage8In(x, y, image, palette, mode, alpha, kScreen);
  }

  // --- Tile maps ---

  // Every pixel of the map's rectangle in clip: its cell, the cell's tile,
  // and the tile's pixel under it.
  void PutTileMapIn(int64_t x, int64_t y, const graphics::tImage& sheet, const graphics::tTileMap& map,
                    graphics::tPutMode mode, int32_t alpha, Box clip) {
    const int64_t tw = map.TileWidth, th = map.TileHeight;
    if (map.Columns < 0 || map.Rows < 0 || tw < 1 || th < 1 || !Drawable(sheet)) return;
    if (static_cast<uint64_t>(int64_t{map.Columns} * map.Rows) > map.Tiles.size()) return;
    const int64_t across = sheet.Width / tw, count = across * (sheet.Height / th);
    const int64_t c = std::clamp<int64_t>(alpha, 0, 255);
    for (int64_t py = std::max(y, clip.top); py <= std::min(y + map.Rows * th - 1, clip.bottom); ++py)
      for (int64_t px = std::max(x, clip.left); px <= std::min(x + map.Columns * tw - 1, clip.right); ++px) {
        const int64_t i = (px - x) / tw, j = (py - y) / th;
        const int64_t k = map.Tiles[static_cast<size_t>(j * map.Columns + i)];
        if (k < 0 || k >= count) continue;
        const int64_t sx = k % across * tw + (px - x) % tw, sy = k / across * th + (py - y) % th;
        if (!PutOne(px, py, sheet, static_cast<size_t>(sy * sheet.Width + sx), mode, c)) return;
      }
  }
  void PutTileMap(int64_t x, int64_t y, const graphics::tImage& sheet, const graphics::tTileMap& map,
                  graphics::tPutMode mode, int32_t alpha = 255) {
    PutTileMapIn(x + left, y + top, sheet, map, mode, alpha, Viewport());
  }
  void DrawPutTileMap(int64_t x, int64_t y, const graphics::tImage& sheet, const graphics::tTileMap& map,
                      graphics::tPutMode mode, int32_t alpha = 255) {
    PutTileMapIn(x, y, sheet, map, mode, alpha, kScreen);
  }

  // 65536 times the cosine and sine, exact at the quarter turns; false for an
  // angle that is not finite.
  static bool CosSin(double angle, int64_t& c, int64_t& s) {
    if (!std::isfinite(angle)) return false;
    const double a = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    if (a == 0.0 || a == 90.0 || a == 180.0 || a == 270.0) {
      c = a == 0.0 ? 65536 : a == 180.0 ? -65536 : 0;
      s = a == 90.0 ? 65536 : a == 270.0 ? -65536 : 0;
      return true;
    }
    c = std::llround(65536.0 * std::cos(a * std::numbers::pi / 180.0));
    s = std::llround(65536.0 * std::sin(a * std::numbers::pi / 180.0));
    return true;
  }

  // Every pixel of clip tested: its centre turned back about the picture's
  // centre, in 128 bits.
  void RotateSpriteIn(int64_t cx, int64_t cy, const graphics::tImage& image, const graphics::tSprite& sprite,
                      double angle, Box clip) {
    const SpritePicture p = PictureOf(image, sprite);
    int64_t c = 0, s = 0;
    if (!p.valid || !CosSin(angle, c, s)) return;
    const int64_t alpha = std::clamp<int64_t>(sprite.Alpha, 0, 255);
    const int64_t l = cx - p.w / 2, t = cy - p.h / 2;
    const auto floor_unit = [](Int128 n) {  // floor(n / 131072)
      return static_cast<int64_t>(n >= 0 ? n / 131072 : -((-n + 131071) / 131072));
    };
    for (int64_t py = clip.top; py <= clip.bottom; ++py)
      for (int64_t px = clip.left; px <= clip.right; ++px) {
        const Int128 ex = 2 * (px - l) + 1 - p.w, ey = 2 * (py - t) + 1 - p.h;
        const int64_t u = floor_unit(c * ex + s * ey + Int128{65536} * p.w);
        const int64_t v = floor_unit(c * ey - s * ex + Int128{65536} * p.h);
        if (u >= 0 && u < p.w && v >= 0 && v < p.h) PutOne(px, py, image, Shown(p, image, u, v), sprite.Mode, alpha);
      }
  }
  void RotateSprite(int64_t cx, int64_t cy, const graphics::tImage& image, const graphics::tSprite& sprite,
                    double angle) {
    RotateSpriteIn(cx + left, cy + top, image, sprite, angle, Viewport());
  }
  void DrawRotateSprite(int64_t cx, int64_t cy, const graphics::tImage& image, const graphics::tSprite& sprite,
                        double angle) {
    RotateSpriteIn(cx, cy, image, sprite, angle, kScreen);
  }

 private:
  // One Sutherland-Hodgman pass: the edges (last -> first), (first -> second)
  // ... emit their crossing when one end is inside, then their end when that
  // is; the crossing is measured from the end C.
  static std::vector<graphics::tPoint> ClipPass(const std::vector<graphics::tPoint>& in, bool tested_x,
                                                bool keep_above, int16_t bound) {
    const auto tested = [tested_x](graphics::tPoint v) { return int64_t{tested_x ? v.x : v.y}; };
    const auto other = [tested_x](graphics::tPoint v) { return int64_t{tested_x ? v.y : v.x}; };
    const auto inside = [&](graphics::tPoint v) { return keep_above ? tested(v) >= bound : tested(v) <= bound; };
    std::vector<graphics::tPoint> out;
    graphics::tPoint p = in.back();
    for (const graphics::tPoint c : in) {
      if (inside(p) != inside(c)) {
        const int16_t at = Low16(other(c) + graphics::detail::ClipOffset(other(p) - other(c), tested(p) - tested(c),
                                                                       bound - tested(c)));
        out.push_back(tested_x ? graphics::tPoint{bound, at} : graphics::tPoint{at, bound});
      }
      if (inside(c)) out.push_back(c);
      p = c;
    }
    return out;
  }

  void PaintCell(unsigned char code) {
    reference::PaintCell(buf, 8 * (where_x - 1), 16 * (where_y - 1), graphics::TextMassiv[code], color_text,
                         color_bg_text);
  }

  void Advance() {
    if (++where_x > 80) {
      where_x = 1;
      if (++where_y > 30) where_y = 1;
    }
  }

  // 2,400 spaces or more cover every cell; the cursor still ends where the
  // count says.
  void WriteSpaces(int64_t count) {
    const int64_t painted = std::min<int64_t>(count, 2400);
    for (int64_t k = 0; k < painted; ++k) {
      PaintCell(' ');
      Advance();
    }
    for (int64_t k = painted; k < painted + (count - painted) % 2400; ++k) Advance();
  }
};

}  // namespace reference
