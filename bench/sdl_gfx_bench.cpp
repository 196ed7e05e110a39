// SDL2 and SDL2_gfx on a software renderer over a 16-bit RGB565 surface,
// doing the kit's workloads, the polygon shapes, the filled shapes (boxRGBA,
// filledCircleRGBA, filledEllipseRGBA), short lines, tiny shapes and the
// comb. The renderer's queue is flushed at the end of every call, so the work
// is done inside the timing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include "demo/benchmarks.h"
#include <raster/graphics.h>

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <SDL2_rotozoom.h>

namespace bench {

namespace {

// These live at file level and are kept until the program ends, because the benchmarks run after
// RegisterSdlGfx has returned and still draw through them.
SDL_Surface* surface = nullptr;
// Only the destination of the blit benchmark, so that the copy has a source and a target of their
// own.
SDL_Surface* copy_surface = nullptr;
SDL_Renderer* renderer = nullptr;

// Colours as SDL2_gfx takes them, 0xAABBGGRR.
constexpr Uint32 kGfxInk = 0xFFFF00FF;
// The top byte FF makes the colour opaque, so SDL2_gfx stores it without blending.
constexpr Uint32 kGfxTextInk = 0xFF00FF00;
constexpr Uint32 kGfxTextPaper = 0xFFFF0000;

// Must succeed before any benchmark here is registered. No window is needed, as the renderer draws
// into the surface's memory. If the surface fails, the renderer stays null, so the one test below
// covers all three pointers.
bool Start() {
  surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
  copy_surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
  if (surface != nullptr) renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr || copy_surface == nullptr) {
    std::fprintf(stderr, "SDL software renderer: %s; no SDL2_gfx benchmarks\n", SDL_GetError());
    return false;
  }
  // This library's font, 8 x 16, in SDL2_gfx's layout (bit 7 leftmost).
  gfxPrimitivesSetFont(graphics::TextMassiv.data(), 8, 16);
  return true;
}

void Clear() {
  // kPaper is already an RGB565 value, the surface's own format, so it is stored without
  // conversion.
  SDL_FillRect(surface, nullptr, kPaper);
  SDL_RenderFlush(renderer);
}

// The returned callable keeps its own copy of body, since it runs long after the registering call
// is over. A body that loops is flushed once at its end, not after each shape.
template <class Body>
auto Flushed(Body body) {
  return [body] {
    body();
    SDL_RenderFlush(renderer);
  };
}

// Each line through lineColor.
void Lines(const std::vector<Segment>& lines) {
  // Sint16 holds the coordinates of lines on the screen, but not the million-pixel ends of
  // FarClippedLines.
  for (const Segment& s : lines)
    lineColor(renderer, static_cast<Sint16>(s.x1), static_cast<Sint16>(s.y1), static_cast<Sint16>(s.x2),
              static_cast<Sint16>(s.y2), kGfxInk);
}

// filledPolygonColor takes the x and y values as two separate arrays, so this is called once for
// each, keeping the vertex order.
std::vector<Sint16> Coordinates(const std::vector<graphics::tPoint>& p, bool x) {
  std::vector<Sint16> c;
  for (const graphics::tPoint v : p) c.push_back(x ? v.x : v.y);
  return c;
}

// The ink, opaque, as SDL2_gfx's RGBA forms take it.
constexpr Uint8 kInkRed = 0xFF, kInkGreen = 0x00, kInkBlue = 0xFF, kOpaque = 0xFF;

// Narrows without a check: fit for the bars, discs and ellipse used here, not for the largest of
// kCircleRadii.
Sint16 Short(int32_t v) { return static_cast<Sint16>(v); }

// The filled-shape workloads of shapes_bench.cpp.
void RegisterFilledShapes() {
  // PixelsOf returns counts made by RegisterShapes, so that has to run before this. Both libraries
  // then report a rate for the same number of pixels, and the rates compare as times do.
  Add("BarFullScreen/sdl2_gfx", PixelsOf("BarFullScreen"), Clear,
      Flushed([] { boxRGBA(renderer, 0, 0, 639, 479, kInkRed, kInkGreen, kInkBlue, kOpaque); }));
  Add("BarSmall/sdl2_gfx", PixelsOf("BarSmall"), Clear, Flushed([] {
        for (const Box& b : SmallBars())
          boxRGBA(renderer, Short(b.x1), Short(b.y1), Short(b.x2), Short(b.y2), kInkRed, kInkGreen, kInkBlue, kOpaque);
      }));
  Add("FillCircle/sdl2_gfx", PixelsOf("FillCircle"), Clear, Flushed([] {
        filledCircleRGBA(renderer, Short(kLargeCircle.x), Short(kLargeCircle.y), Short(kLargeCircle.r), kInkRed,
                         kInkGreen, kInkBlue, kOpaque);
      }));
  Add("FillCircleSmall/sdl2_gfx", PixelsOf("FillCircleSmall"), Clear, Flushed([] {
        for (const Disc& d : SmallCircles())
          filledCircleRGBA(renderer, Short(d.x), Short(d.y), Short(d.r), kInkRed, kInkGreen, kInkBlue, kOpaque);
      }));
  Add("FillEllipse/sdl2_gfx", PixelsOf("FillEllipse"), Clear, Flushed([] {
        filledEllipseRGBA(renderer, 320, 240, Short(kEllipseRx), Short(kEllipseRy), kInkRed, kInkGreen, kInkBlue,
                          kOpaque);
      }));
}

}  // namespace

// To be called once, after RegisterShapes. When Start fails, nothing is registered and the other
// libraries' benchmarks are unaffected.
void RegisterSdlGfx() {
  if (!Start()) return;
  // Writes the surface at once, past the renderer's queue, so it needs no Flushed; the blit below
  // is the same.
  Add("TestClearDevice/sdl2:FillRect", kFramePixels, Clear, [] { SDL_FillRect(surface, nullptr, kPaper); });
  Add("TestClearDevice/sdl2:RenderClear", kFramePixels,
      [] {
        Clear();
        // SDL_RenderClear fills with the renderer's current draw colour, which the SDL2_gfx calls
        // of other benchmarks change, so it is set before each run.
        SDL_SetRenderDrawColor(renderer, 0, 128, 128, 255);
      },
      Flushed([] { SDL_RenderClear(renderer); }));
  Add("TestOutputToScreen/sdl2:BlitSurface", kFramePixels, Clear,
      [] { SDL_BlitSurface(surface, nullptr, copy_surface, nullptr); });
  Add("TestDrawHLine/sdl2_gfx", kFramePixels, Clear, Flushed([] {
        for (Sint16 y = 0; y <= 479; ++y) hlineColor(renderer, 0, 639, y, kGfxInk);
      }));
  Add("TestDrawVLine/sdl2_gfx", kFramePixels, Clear, Flushed([] {
        for (Sint16 x = 0; x <= 639; ++x) vlineColor(renderer, x, 0, 479, kGfxInk);
      }));
  Add("TestDrawLine/sdl2_gfx", TotalPixels(KitLines()), Clear, Flushed([] { Lines(KitLines()); }));
  Add("TestDrawPutPixel/sdl2_gfx", kFramePixels, Clear, Flushed([] {
        // One call for each of the 307,200 pixels, so the cost of the call itself weighs heavily
        // here.
        for (Sint16 y = 0; y <= 479; ++y)
          for (Sint16 x = 0; x <= 639; ++x) pixelColor(renderer, x, y, kGfxInk);
      }));
  // Opaque cells: the background box, then the glyph.
  Add("TestPutChar/sdl2_gfx", kFramePixels, Clear, Flushed([] {
        for (Sint16 y = 0; y < 30; ++y)
          for (Sint16 x = 0; x < 80; ++x) {
            // Box corners are inclusive, hence 7 and 15 below: the last cell, x = 79 and y = 29,
            // covers columns 632 to 639 and rows 464 to 479.
            const auto left = static_cast<Sint16>(8 * x), top = static_cast<Sint16>(16 * y);
            boxColor(renderer, left, top, static_cast<Sint16>(left + 7), static_cast<Sint16>(top + 15),
                     kGfxTextPaper);
            // Draws only the glyph's set pixels, so the box has to come first or the cell would
            // keep its old background.
            characterColor(renderer, left, top, '!', kGfxTextInk);
          }
      }));
  Add("TestWriteS/sdl2_gfx", kFramePixels, Clear, Flushed([] {
        for (Sint16 y = 0; y < 30; ++y) {
          const auto top = static_cast<Sint16>(16 * y);
          boxColor(renderer, 0, top, 639, static_cast<Sint16>(top + 15), kGfxTextPaper);
          // stringColor reads up to a terminating zero, so the row's characters must be followed
          // by one.
          stringColor(renderer, 0, top, demo::kDigitRow.data(), kGfxTextInk);
        }
      }));
  RegisterFilledShapes();
  auto fill = [](const std::string& name, const std::vector<graphics::tPoint>& p) {
    // Copied into the closure because p may be a temporary, as Comb(n) is below, and would be gone
    // when the benchmark runs.
    const std::vector<Sint16> vx = Coordinates(p, true), vy = Coordinates(p, false);
    const int n = static_cast<int>(p.size());
    // FillPixels draws the polygon with this library while registering, and its count is used for
    // SDL2_gfx as well.
    Add(name, FillPixels(p), Clear,
        Flushed([vx, vy, n] { filledPolygonColor(renderer, vx.data(), vy.data(), n, kGfxInk); }));
  };
  for (const auto* shapes : {&Shapes(), &TinyShapes()})
    for (const Shape& shape : *shapes) fill("FillPoly" + shape.name + "/sdl2_gfx", shape.vertices);
  for (int n : kCombSizes) fill("FillPolyComb/sdl2_gfx/n:" + std::to_string(n), Comb(n));
  AddShortLines("sdl2_gfx", Clear, [](const std::vector<Segment>& lines) { return Flushed([lines] { Lines(lines); }); });
  // RotateSprite: rotozoomSurface turns the sprite (an RGB565 surface, which
  // it takes as 32-bit) into a new surface, blitted centred onto the screen
  // and freed, as a program calling it each frame does.
  for (const SpriteSize& size : kSpriteSizes) {
    const graphics::tImage& image = BlendSprite(size);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, image.Width, image.Height, 16, SDL_PIXELFORMAT_RGB565);
    // Sizes registered before a failure stay registered. A sprite that was made is kept for the
    // program's life, since its benchmark holds the bare pointer.
    if (sprite == nullptr) return;
    // Copied row by row because a surface's rows may be padded: pitch is in bytes, so half of it
    // is the step in 16-bit pixels.
    for (int y = 0; y < image.Height; ++y)
      std::copy_n(image.Pixels.begin() + y * image.Width, image.Width,
                  static_cast<Uint16*>(sprite->pixels) + y * sprite->pitch / 2);
    Add(SpriteWorkload("RotateSprite", "sdl2_gfx:rotozoomSurface", size), SpritePixels(size), Clear, [sprite] {
      SDL_Surface* turned = rotozoomSurface(sprite, kRotateDegrees, 1.0, SMOOTHING_OFF);
      // Centred from the turned size, which is larger than the sprite's. The full-screen picture
      // at 30 degrees is about 794 wide, so x goes negative and the blit clips it.
      SDL_Rect place{(640 - turned->w) / 2, (480 - turned->h) / 2, 0, 0};
      SDL_BlitSurface(turned, nullptr, surface, &place);
      // rotozoomSurface allocates a surface on each call, so without this memory would grow with
      // every iteration.
      SDL_FreeSurface(turned);
    });
  }
}

}  // namespace bench
