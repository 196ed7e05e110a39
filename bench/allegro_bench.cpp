// Allegro 4 on a 16-bit memory bitmap, doing the kit's workloads, the polygon
// shapes and the shape workloads: clear_to_color, blit, hline, vline, line,
// putpixel, textout_ex (with this library's font as an 8 x 16 Allegro font,
// opaque and transparent), polygon, rectfill, circle, circlefill, ellipse,
// ellipsefill and masked_blit (whose mask colour, F81Fh, is the images'
// transparent colour); and the families that peers are measured on: short
// lines, tiny shapes, the comb and the circles of every size.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include "demo/benchmarks.h"
#include <raster/graphics.h>

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <allegro/internal/aintern.h>

namespace bench {

namespace {

// install_allegro takes a pointer to an atexit-like function, through which it registers its own
// shutdown. This wrapper has exactly one signature, so its address can be passed without relying
// on that of a standard library function.
int AtExit(void (*f)()) { return std::atexit(f); }

// Start fills these before anything is registered. The benchmark bodies read them when they run,
// long after registration, so they have to stay valid until the run ends.
BITMAP* target = nullptr;
BITMAP* copy_target = nullptr;
BITMAP* screen_image = nullptr;
BITMAP* sprite = nullptr;
FONT* cell_font = nullptr;

// TextMassiv as a mono Allegro font of 256 glyphs: the same row bytes, bit 7
// leftmost, which is Allegro's layout too.
FONT* MakeCellFont() {
  // The font is a chain of pointers, from f to data to this array to the glyphs. All three are
  // static because Allegro follows the chain at every text call.
  static std::array<FONT_GLYPH*, 256> glyphs;
  for (size_t c = 0; c < glyphs.size(); ++c) {
    // FONT_GLYPH ends in an open array of row bytes: 8 pixels take one byte a row, so 16 rows need
    // 16 bytes more.
    auto* glyph = static_cast<FONT_GLYPH*>(std::malloc(sizeof(FONT_GLYPH) + 16));
    glyph->w = 8;
    glyph->h = 16;
    // The rows are copied, so TextMassiv must be loaded before Start runs; later changes to it
    // don't reach this font.
    for (size_t r = 0; r < 16; ++r) glyph->dat[r] = graphics::TextMassiv[c][r];
    glyphs[c] = glyph;
  }
  // The range's end is exclusive: 0 to 256 covers character codes 0 to 255. The null ends the list
  // of ranges.
  static FONT_MONO_DATA data{0, 256, glyphs.data(), nullptr};
  static FONT f{&data, 16, font_vtable_mono};
  return &f;
}

// A 16-bit memory bitmap holding an image's words.
BITMAP* Bitmap(const graphics::tImage& image) {
  // The depth is given explicitly, since create_bitmap would use Allegro's current colour depth.
  BITMAP* bitmap = create_bitmap_ex(16, image.Width, image.Height);
  if (bitmap == nullptr) return nullptr;
  const auto width = static_cast<size_t>(image.Width);
  // Rows are copied one at a time through the bitmap's line pointers, while the source is packed:
  // row y starts at word y * width.
  for (size_t y = 0; y < static_cast<size_t>(image.Height); ++y)
    std::memcpy(bitmap->line[y], &image.Pixels[y * width], width * sizeof(graphics::tColor));
  return bitmap;
}

bool Start() {
  // One byte is one character, where Allegro's default is UTF-8, so text bytes select glyphs
  // directly.
  set_uformat(U_ASCII);
  // SYSTEM_NONE starts Allegro without a display driver, which is enough for drawing into memory
  // bitmaps.
  if (install_allegro(SYSTEM_NONE, &errno, AtExit) != 0) {
    std::fprintf(stderr, "Allegro does not start: no Allegro benchmarks\n");
    return false;
  }
  target = create_bitmap_ex(16, graphics::kScreenWidth, graphics::kScreenHeight);
  copy_target = create_bitmap_ex(16, graphics::kScreenWidth, graphics::kScreenHeight);
  cell_font = MakeCellFont();
  screen_image = Bitmap(ScreenImage());
  sprite = Bitmap(Sprite());
  return target != nullptr && copy_target != nullptr && screen_image != nullptr && sprite != nullptr;
}

// Flattens vertices to the x, y, x, y order that polygon() reads: (10, 10), (630, 240) becomes 10,
// 10, 630, 240. The count passed to polygon() is of vertices, half this vector's size.
std::vector<int> Points(const std::vector<graphics::tPoint>& p) {
  std::vector<int> points;
  for (const graphics::tPoint v : p) {
    points.push_back(v.x);
    points.push_back(v.y);
  }
  return points;
}

// The shape workloads of shapes_bench.cpp.
template <class Clear>
void RegisterAllegroShapes(Clear clear) {
  Add("BarFullScreen/allegro", PixelsOf("BarFullScreen"), clear, [] { rectfill(target, 0, 0, 639, 479, kInk); });
  Add("BarSmall/allegro", PixelsOf("BarSmall"), clear, [] {
    for (const Box& b : SmallBars()) rectfill(target, b.x1, b.y1, b.x2, b.y2, kInk);
  });
  Add("FillCircle/allegro", PixelsOf("FillCircle"), clear,
      [] { circlefill(target, kLargeCircle.x, kLargeCircle.y, kLargeCircle.r, kInk); });
  Add("FillCircleSmall/allegro", PixelsOf("FillCircleSmall"), clear, [] {
    for (const Disc& d : SmallCircles()) circlefill(target, d.x, d.y, d.r, kInk);
  });
  Add("FillEllipse/allegro", PixelsOf("FillEllipse"), clear,
      [] { ellipsefill(target, 320, 240, kEllipseRx, kEllipseRy, kInk); });
  // The circle families up to radius 65536: Allegro walks every step of an
  // octant, which takes milliseconds a call from 2^20 on, and its terms
  // overflow near 2^31.
  for (const int32_t r : kCircleRadii) {
    if (r > 65536) break;
    const std::string radius = "/radius:" + std::to_string(r);
    const Disc d = AcrossCircle(r);
    Add("CircleAcross/allegro" + radius, PixelsOf("CircleAcross" + radius), clear,
        [d] { circle(target, d.x, d.y, d.r, kInk); });
    Add("FillCircleAcross/allegro" + radius, PixelsOf("FillCircleAcross" + radius), clear,
        [d] { circlefill(target, d.x, d.y, d.r, kInk); });
    Add("EllipseAcross/allegro" + radius, PixelsOf("EllipseAcross" + radius), clear,
        [d] { ellipse(target, d.x, d.y, d.r, d.r / 2, kInk); });
    Add("FillEllipseAcross/allegro" + radius, PixelsOf("FillEllipseAcross" + radius), clear,
        [d] { ellipsefill(target, d.x, d.y, d.r, d.r / 2, kInk); });
    if (r < 240) continue;
    const Disc top = TopCircle(r);
    Add("CircleTop/allegro" + radius, PixelsOf("CircleTop" + radius), clear,
        [top] { circle(target, top.x, top.y, top.r, kInk); });
    Add("FillCircleTop/allegro" + radius, PixelsOf("FillCircleTop" + radius), clear,
        [top] { circlefill(target, top.x, top.y, top.r, kInk); });
  }
  // A background of -1 draws only the glyphs' set bits.
  Add("OutTextXY/allegro", PixelsOf("OutTextXY"), clear, [] {
    for (int y = 0; y < 30; ++y) textout_ex(target, cell_font, demo::kDigitRow.data(), 0, 16 * y, kTextInk, -1);
  });
  Add("PutImageCopy/allegro:blit", PixelsOf("PutImageCopy"), clear,
      [] { blit(screen_image, target, 0, 0, 0, 0, 640, 480); });
  Add("PutImageTransparent/allegro:masked_blit", PixelsOf("PutImageTransparent"), clear,
      [] { masked_blit(screen_image, target, 0, 0, 0, 0, 640, 480); });
  Add("PutImageSprites/allegro:masked_blit", PixelsOf("PutImageSprites"), clear, [] {
    for (const graphics::tPoint p : SpritePlaces()) masked_blit(sprite, target, 0, 0, p.x, p.y, 32, 32);
  });
  // draw_sprite skips the same mask colour, and is Allegro's faster way.
  Add("PutImageTransparent/allegro:draw_sprite", PixelsOf("PutImageTransparent"), clear,
      [] { draw_sprite(target, screen_image, 0, 0); });
  Add("PutImageSprites/allegro:draw_sprite", PixelsOf("PutImageSprites"), clear, [] {
    for (const graphics::tPoint p : SpritePlaces()) draw_sprite(target, sprite, p.x, p.y);
  });
}

// The picture with its Alpha as a 32-bit RGBA bitmap, which draw_trans_sprite
// mixes onto a 16-bit one under set_alpha_blender.
BITMAP* AlphaBitmap(const graphics::tImage& image) {
  BITMAP* bitmap = create_bitmap_ex(32, image.Width, image.Height);
  if (bitmap == nullptr) return nullptr;
  const auto width = static_cast<size_t>(image.Width);
  for (size_t y = 0; y < static_cast<size_t>(image.Height); ++y)
    for (size_t x = 0; x < width; ++x) {
      const graphics::tColor p = image.Pixels[y * width + x];
      reinterpret_cast<uint32_t*>(bitmap->line[y])[x] =
          static_cast<uint32_t>(makeacol32((p >> 11) * 255 / 31, (p >> 5 & 63) * 255 / 63, (p & 31) * 255 / 31,
                                           image.Alpha[y * width + x]));
    }
  return bitmap;
}

// The sprite workloads of sprites_bench.cpp: through draw_trans_sprite, each
// under its blender (alpha per pixel, from a 32-bit sprite; trans at 128; add
// and multiply at full strength), the masked flips and rotation, and
// stretch_blit.
template <class Clear>
void RegisterAllegroSprites(Clear clear) {
  for (const SpriteSize& size : kSpriteSizes) {
    BITMAP* rgba = AlphaBitmap(BlendSprite(size));
    BITMAP* opaque = Bitmap(BlendSprite(size));
    if (rgba == nullptr || opaque == nullptr) return;
    const graphics::tPoint at = SpriteCorner(size);
    const auto add = [&](const char* workload, BITMAP* sprite_bitmap, void (*blender)()) {
      Add(SpriteWorkload(workload, "allegro:draw_trans_sprite", size), SpritePixels(size),
          [clear, blender] {
            clear();
            blender();
          },
          [sprite_bitmap, at] { draw_trans_sprite(target, sprite_bitmap, at.x, at.y); });
    };
    add("PutImageAlpha", rgba, [] { set_alpha_blender(); });
    add("PutImageFaded", opaque, [] { set_trans_blender(0, 0, 0, 128); });
    add("PutImageAdd", opaque, [] { set_add_blender(0, 0, 0, 255); });
    add("PutImageMultiply", opaque, [] { set_multiply_blender(0, 0, 0, 255); });
    const std::string who = "allegro";
    Add(SpriteWorkload("PutSpriteFlipX", who + ":draw_sprite_h_flip", size), SpritePixels(size), clear,
        [opaque, at] { draw_sprite_h_flip(target, opaque, at.x, at.y); });
    Add(SpriteWorkload("PutSpriteFlipY", who + ":draw_sprite_v_flip", size), SpritePixels(size), clear,
        [opaque, at] { draw_sprite_v_flip(target, opaque, at.x, at.y); });
    // rotate_sprite turns about the sprite's centre, from its unturned top-left.
    Add(SpriteWorkload("PutSpriteTurn90", who + ":rotate_sprite", size), SpritePixels(size), clear,
        [opaque, at] { rotate_sprite(target, opaque, at.x, at.y, itofix(64)); });
    Add(SpriteWorkload("RotateSprite", who + ":rotate_sprite", size), SpritePixels(size), clear,
        [opaque, at] { rotate_sprite(target, opaque, at.x, at.y, ftofix(kRotateDegrees * 256.0 / 360.0)); });
    for (const Zoom& zoom : kZooms) {
      BITMAP* source = Bitmap(ZoomSource(size, zoom));
      if (source == nullptr) return;
      Add(SpriteWorkload(zoom.name, who + ":stretch_blit", size), SpritePixels(size), clear, [source, at, size] {
        stretch_blit(source, target, 0, 0, source->w, source->h, at.x, at.y, size.width, size.height);
      });
    }
  }
}

}  // namespace

void RegisterAllegro() {
  if (!Start()) return;
  auto clear = [] { clear_to_color(target, kPaper); };
  Add("TestClearDevice/allegro", kFramePixels, clear, [] { clear_to_color(target, kPaper); });
  Add("TestOutputToScreen/allegro:blit", kFramePixels, clear, [] { blit(target, copy_target, 0, 0, 0, 0, 640, 480); });
  Add("TestDrawHLine/allegro", kFramePixels, clear, [] {
    for (int y = 0; y <= 479; ++y) hline(target, 0, y, 639, kInk);
  });
  Add("TestDrawVLine/allegro", kFramePixels, clear, [] {
    for (int x = 0; x <= 639; ++x) vline(target, x, 0, 479, kInk);
  });
  Add("TestDrawLine/allegro", TotalPixels(KitLines()), clear, [] {
    for (const Segment& s : KitLines()) line(target, s.x1, s.y1, s.x2, s.y2, kInk);
  });
  Add("TestDrawPutPixel/allegro", kFramePixels, clear, [] {
    for (int y = 0; y <= 479; ++y)
      for (int x = 0; x <= 639; ++x) putpixel(target, x, y, kInk);
  });
  Add("TestDrawPutPixel/allegro:_putpixel16", kFramePixels, clear, [] {
    for (int y = 0; y <= 479; ++y)
      for (int x = 0; x <= 639; ++x) _putpixel16(target, x, y, kInk);
  });
  Add("TestPutChar/allegro", kFramePixels, clear, [] {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) textout_ex(target, cell_font, "!", 8 * x, 16 * y, kTextInk, kTextPaper);
  });
  Add("TestWriteS/allegro", kFramePixels, clear, [] {
    for (int y = 0; y < 30; ++y) textout_ex(target, cell_font, demo::kDigitRow.data(), 0, 16 * y, kTextInk, kTextPaper);
  });
  RegisterAllegroShapes(clear);
  RegisterAllegroSprites(clear);
  auto fill = [clear](const std::string& name, const std::vector<graphics::tPoint>& p) {
    const std::vector<int> points = Points(p);
    const int n = static_cast<int>(p.size());
    Add(name, FillPixels(p), clear, [points, n] { polygon(target, n, points.data(), kInk); });
  };
  for (const auto* shapes : {&Shapes(), &TinyShapes()})
    for (const Shape& shape : *shapes) fill("FillPoly" + shape.name + "/allegro", shape.vertices);
  for (int n : kCombSizes) fill("FillPolyComb/allegro/n:" + std::to_string(n), Comb(n));
  AddShortLines("allegro", clear, [](const std::vector<Segment>& lines) {
    return [lines] {
      for (const Segment& s : lines) line(target, s.x1, s.y1, s.x2, s.y2, kInk);
    };
  });
}

}  // namespace bench
