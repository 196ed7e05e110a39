// cairo on a 640 x 480 RGB16_565 image surface, filling the polygon shapes
// as this library does: no antialiasing, the even-odd rule, the path through
// the centres of the vertices' pixels.
#include <cairo.h>

#include <cstdio>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>

namespace bench {

namespace {

cairo_surface_t* surface = nullptr;
cairo_t* context = nullptr;

bool Start() {
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, graphics::kScreenWidth, graphics::kScreenHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cairo image surface: %s; no cairo benchmarks\n",
                 cairo_status_to_string(cairo_surface_status(surface)));
    return false;
  }
  context = cairo_create(surface);
  cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
  return true;
}

// The channels of a 5:6:5 colour word (this library's, green shifted by 6) as
// cairo's fractions.
void SetSource(graphics::tColor c) {
  cairo_set_source_rgb(context, (c >> 11) / 31.0, ((c >> 6) & 31) / 31.0, (c & 31) / 31.0);
}

void Clear() {
  SetSource(kPaper);
  cairo_paint(context);
  SetSource(kInk);
}

void Fill(const std::vector<graphics::tPoint>& p) {
  cairo_new_path(context);
  for (const graphics::tPoint v : p) cairo_line_to(context, v.x + 0.5, v.y + 0.5);
  cairo_close_path(context);
  cairo_fill(context);
}

}  // namespace

void RegisterCairo() {
  if (!Start()) return;
  for (const Shape& shape : Shapes()) {
    const std::vector<graphics::tPoint> p = shape.vertices;
    Add("FillPoly" + shape.name + "/cairo", FillPixels(p), Clear, [p] { Fill(p); });
  }
}

}  // namespace bench
