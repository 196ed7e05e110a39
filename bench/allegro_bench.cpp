// Allegro 4 on a 16-bit memory bitmap, doing the kit's workloads and the
// polygon shapes: clear_to_color, blit, hline, vline, line, putpixel,
// textout_ex (with this library's font as an 8 x 16 Allegro font) and polygon;
// and the families that peers are measured on: short lines, tiny shapes and
// the comb.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include "demo/benchmarks.h"
#include "graphics/graphics.h"

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <allegro/internal/aintern.h>

namespace bench {

namespace {

int AtExit(void (*f)()) { return std::atexit(f); }

BITMAP* target = nullptr;
BITMAP* copy_target = nullptr;
FONT* cell_font = nullptr;

// TextMassiv as a mono Allegro font of 256 glyphs: the same row bytes, bit 7
// leftmost, which is Allegro's layout too.
FONT* MakeCellFont() {
  static std::array<FONT_GLYPH*, 256> glyphs;
  for (size_t c = 0; c < glyphs.size(); ++c) {
    auto* glyph = static_cast<FONT_GLYPH*>(std::malloc(sizeof(FONT_GLYPH) + 16));
    glyph->w = 8;
    glyph->h = 16;
    for (size_t r = 0; r < 16; ++r) glyph->dat[r] = graphics::TextMassiv[c][r];
    glyphs[c] = glyph;
  }
  static FONT_MONO_DATA data{0, 256, glyphs.data(), nullptr};
  static FONT f{&data, 16, font_vtable_mono};
  return &f;
}

bool Start() {
  set_uformat(U_ASCII);
  if (install_allegro(SYSTEM_NONE, &errno, AtExit) != 0) {
    std::fprintf(stderr, "Allegro does not start: no Allegro benchmarks\n");
    return false;
  }
  target = create_bitmap_ex(16, graphics::kScreenWidth, graphics::kScreenHeight);
  copy_target = create_bitmap_ex(16, graphics::kScreenWidth, graphics::kScreenHeight);
  cell_font = MakeCellFont();
  return target != nullptr && copy_target != nullptr;
}

std::vector<int> Points(const std::vector<graphics::tPoint>& p) {
  std::vector<int> points;
  for (const graphics::tPoint v : p) {
    points.push_back(v.x);
    points.push_back(v.y);
  }
  return points;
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
