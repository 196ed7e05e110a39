// This library's bars, circles, ellipses, text at any pixel and images, with
// the limits of the two that are bandwidth: a full-screen bar against memset
// and a full-screen copy against memcpy of the same pixels. The peers draw the
// same scenes (allegro_bench.cpp, sdl_gfx_bench.cpp).
#include <cstring>
#include <map>
#include <string>

#include "bench/register.h"
#include "bench/scenes.h"
#include "demo/benchmarks.h"
#include <raster/graphics.h>
#include "reference/frame.h"

namespace bench {

namespace g = graphics;

namespace {

// The pixels that one call of each workload changes, as this library draws it.
std::map<std::string, int64_t>& counted() {
  static std::map<std::string, int64_t> pixels;
  return pixels;
}

// Registers this library's benchmark of workload, its pixels those one call
// of draw changes from a frame of kPaper in the benchmark state.
template <typename Draw>
void add_counted(const std::string& workload, Draw draw) {
  RasterState();
  g::ClearDevice();
  draw();
  const auto pixels = static_cast<int64_t>(reference::PixelsNot(kPaper));
  counted()[workload] = pixels;
  Add(workload + "/raster", pixels, RasterState, draw);
}

void draw_small_bars() {
  for (const Box& b : SmallBars()) g::DrawBar(b.x1, b.y1, b.x2, b.y2);
}

void draw_small_circles() {
  for (const Disc& d : SmallCircles()) g::DrawFillCircle(d.x, d.y, d.r);
}

void draw_screen_of_text() {
  for (int32_t row = 0; row < 30; ++row) g::DrawOutTextXY(0, 16 * row, demo::kDigitRow);
}

void draw_sprites() {
  for (const g::tPoint p : SpritePlaces()) g::DrawPutImage(p.x, p.y, Sprite(), g::tPutMode::kTransparent);
}

alignas(64) g::tBuf source;

}  // namespace

int64_t PixelsOf(const std::string& workload) { return counted().at(workload); }

void RegisterShapes() {
  add_counted("BarFullScreen", [] { g::DrawBar(0, 0, 639, 479); });
  Add("BarFullScreen/limit:memset", kFramePixels, [] {}, [] { std::memset(&g::Buf, 0x5A, kFrameBytes); });
  add_counted("BarSmall", draw_small_bars);
  add_counted("FillCircle", [] { g::DrawFillCircle(kLargeCircle.x, kLargeCircle.y, kLargeCircle.r); });
  add_counted("FillCircleSmall", draw_small_circles);
  add_counted("FillEllipse", [] { g::DrawFillEllipse(320, 240, kEllipseRx, kEllipseRy); });
  add_counted("OutTextXY", draw_screen_of_text);
  add_counted("PutImageCopy", [] { g::DrawPutImage(0, 0, ScreenImage(), g::tPutMode::kCopy); });
  Add("PutImageCopy/limit:memcpy", kFramePixels, [] { std::memcpy(&source, ScreenImage().Pixels.data(), kFrameBytes); },
      [] { std::memcpy(&g::Buf, &source, kFrameBytes); });
  add_counted("PutImageTransparent", [] { g::DrawPutImage(0, 0, ScreenImage(), g::tPutMode::kTransparent); });
  add_counted("PutImageSprites", draw_sprites);
  // A circle of radius a million whose top crosses the screen: each of its
  // rows on the screen computed on its own.
  add_counted("FillCircleHuge", [] { g::DrawFillCircle(320, 1000000 + 10, 1000000); });
  for (const int32_t r : {1, 4, 16, 64, 239})
    add_counted("FillCircleRadius/radius:" + std::to_string(r), [r] { g::DrawFillCircle(320, 240, r); });
  // Outlines and fills at every size, their arcs crossing the screen; the
  // ellipses are twice as wide as high, and cross it too from radius 480 on.
  for (const int32_t r : kCircleRadii) {
    const std::string radius = "/radius:" + std::to_string(r);
    const Disc d = AcrossCircle(r);
    add_counted("CircleAcross" + radius, [d] { g::DrawCircle(d.x, d.y, d.r); });
    add_counted("FillCircleAcross" + radius, [d] { g::DrawFillCircle(d.x, d.y, d.r); });
    add_counted("EllipseAcross" + radius, [d] { g::DrawEllipse(d.x, d.y, d.r, d.r / 2); });
    add_counted("FillEllipseAcross" + radius, [d] { g::DrawFillEllipse(d.x, d.y, d.r, d.r / 2); });
    if (r < 240) continue;
    const Disc top = TopCircle(r);
    add_counted("CircleTop" + radius, [top] { g::DrawCircle(top.x, top.y, top.r); });
    add_counted("FillCircleTop" + radius, [top] { g::DrawFillCircle(top.x, top.y, top.r); });
  }
  // The misses: the screen inside the shape (the ellipses three quarters as
  // high as wide), or beside the disc within its bounding box.
  for (const int32_t r : kAroundRadii) {
    const std::string radius = "/radius:" + std::to_string(r);
    add_counted("CircleAround" + radius, [r] { g::DrawCircle(320, 240, r); });
    add_counted("FillCircleAround" + radius, [r] { g::DrawFillCircle(320, 240, r); });
    add_counted("EllipseAround" + radius, [r] { g::DrawEllipse(320, 240, r, r - r / 4); });
  }
  add_counted("CircleBeside", [] { g::DrawCircle(kBesideCircle.x, kBesideCircle.y, kBesideCircle.r); });
  add_counted("FillCircleBeside", [] { g::DrawFillCircle(kBesideCircle.x, kBesideCircle.y, kBesideCircle.r); });
}

}  // namespace bench
