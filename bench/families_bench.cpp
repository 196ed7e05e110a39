// How cost grows: line length in each octant, short lines, polygon vertex
// count, a comb's crowded rows, filled area. Each family is one workload per
// size, timed for this library.
#include <string>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>

namespace bench {

namespace g = graphics;

void RegisterFamilies() {
  for (int octant = 0; octant < 8; ++octant) {
    // Steep octants (1, 2, 5, 6) end at the screen's height.
    const bool steep = (octant + 1) % 4 >= 2;
    for (int length : {1, 4, 16, 64, 256, steep ? 480 : 640}) {
      const Segment s = OctantLine(octant, length);
      Add("LineLength/octant:" + std::to_string(octant) + "/raster/length:" + std::to_string(length), LinePixels(s),
          RasterState, [s] { g::DrawLine(s.x1, s.y1, s.x2, s.y2); });
    }
  }
  AddShortLines("raster", RasterState, [](const std::vector<Segment>& lines) {
    return [lines] {
      for (const Segment& s : lines) g::DrawLine(s.x1, s.y1, s.x2, s.y2);
    };
  });
  for (int n : kCombSizes) {
    const std::vector<g::tPoint> p = Comb(n);
    Add("FillPolyComb/raster/n:" + std::to_string(n), FillPixels(p), RasterState,
        [p] { g::FillPoly(static_cast<int16_t>(p.size()), p.data()); });
  }
  for (int n : {3, 10, 30, 100, 300, 1000}) {
    const std::vector<g::tPoint> p = RegularPolygon(n);
    Add("FillPolyVertices/raster/n:" + std::to_string(n), FillPixels(p), RasterState,
        [p] { g::FillPoly(static_cast<int16_t>(p.size()), p.data()); });
  }
  for (auto [w, h] : {std::pair{1, 1}, {4, 3}, {16, 12}, {64, 48}, {160, 120}, {320, 240}, {640, 480}}) {
    const std::vector<g::tPoint> p = Rectangle(w, h);
    Add("FillPolyArea/raster/pixels:" + std::to_string(w * h), int64_t{w} * h, RasterState,
        [p] { g::FillPoly(static_cast<int16_t>(p.size()), p.data()); });
  }
}

}  // namespace bench
