// The stripe programs: one-pixel stripes painted pixel by pixel, presented
// once, shown until Enter. Built twice: with RASTER_STRIPES_ROWS the stripes
// are horizontal, green and white; without it vertical, blue and white.
// Built a third time with RASTER_PROGRAM_BENCH, it is rasterdemo-bench, which
// runs the benchmark kit instead.
#include <raster/raster.h>

#include "demo/benchmarks.h"

#ifndef RASTER_STRIPES_ROWS
#define RASTER_STRIPES_ROWS 0
#endif
#ifndef RASTER_PROGRAM_BENCH
#define RASTER_PROGRAM_BENCH 0
#endif

namespace {

int32_t x;
int32_t y;

void PaintStripes() {
  for (x = 0; x <= 639; ++x) {
    for (y = 0; y <= 479; ++y) {
      const int32_t counter = RASTER_STRIPES_ROWS ? y : x;
      if (counter % 2 == 0) {
        if (RASTER_STRIPES_ROWS)
          graphics::SetColor(0, 31, 0);
        else
          graphics::SetColor(0, 0, 31);
      } else {
        graphics::SetColor(31, 31, 31);
      }
      graphics::DrawPutPixel(x, y);
    }
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();
#endif
  // Start-up: the timing unit has nothing to do; the graphics unit ends by
  // loading the font, so a missing font stops the program in text mode.
  graphics::StartGraphicsUnit();
  if (RASTER_PROGRAM_BENCH) return demo::BenchmarkProgram();

  graphics::InitGraph();
  PaintStripes();
  graphics::OutputToScreen();
  static_cast<void>(services::ReadLine());
  graphics::CloseGraph();
  return 0;
}
