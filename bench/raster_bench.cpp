// This library on the kit's workloads (the kit's own procedures), the polygon
// shapes large and tiny, the emulated screen's fill, heavily clipped lines,
// and presentation at the real refresh rate.
#include <string>
#include <utility>

#include "demo/benchmarks.h"
#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>
#include "platform/adapter.h"
#include "reference/frame.h"

namespace bench {

namespace g = graphics;

void RasterState() {
  g::ResetDefaults();
  g::CC = kInk;
  g::BC = kPaper;
  g::ColorText = kTextInk;
  g::ColorBgText = kTextPaper;
  g::ClearDevice();
  platform::SetRetraceTiming(platform::RetraceTiming::kImmediate);
}

int64_t FillPixels(const std::vector<g::tPoint>& p) {
  RasterState();
  g::FillPoly(static_cast<int16_t>(p.size()), p.data());
  return static_cast<int64_t>(reference::PixelsNot(kPaper));
}

namespace {

int64_t ClippedLinePixels() {
  RasterState();
  g::SetViewport(kClipLeft, kClipTop, kClipRight, kClipBottom);
  int64_t total = 0;
  for (const Segment& s : FarClippedLines()) {
    g::ClearDevice();
    g::Line(s.x1, s.y1, s.x2, s.y2);
    total += static_cast<int64_t>(reference::PixelsNot(kPaper));
  }
  return total;
}

}  // namespace

void RegisterRaster() {
  auto graphics_mode = [] {
    RasterState();
    g::InitGraph();
  };
  Add("TestClearDevice/raster", kFramePixels, RasterState, demo::TestClearDevice);
  Add("TestClearScreen/raster", kFramePixels, graphics_mode, demo::TestClearScreen);
  Add("TestOutputToScreen/raster", kFramePixels, graphics_mode, demo::TestOutputToScreen);
  Add("TestDrawHLine/raster", kFramePixels, RasterState, demo::TestDrawHLine);
  Add("TestDrawVLine/raster", kFramePixels, RasterState, demo::TestDrawVLine);
  Add("TestDrawLine/raster", TotalPixels(KitLines()), RasterState, demo::TestDrawLine);
  // The kit's lines in two halves, and the steep half's stores as plain
  // columns: what one store per row costs without any slope.
  // [lines = lines]: clang 14, the browser build's, cannot capture a structured binding.
  for (const auto& [workload, lines] : {std::pair{"TestDrawLineShallow", KitLinesOfHalf(false)},
                                        std::pair{"TestDrawLineSteep", KitLinesOfHalf(true)},
                                        std::pair{"TestDrawLineSteepAsColumns", AsColumns(KitLinesOfHalf(true))}})
    Add(std::string(workload) + "/raster", TotalPixels(lines), RasterState, [lines = lines] {
      for (const Segment& s : lines) g::DrawLine(s.x1, s.y1, s.x2, s.y2);
    });
  Add("TestDrawPutPixel/raster", kFramePixels, RasterState, demo::TestDrawPutPixel);
  Add("TestPutChar/raster", kFramePixels, RasterState, demo::TestPutChar);
  Add("TestWriteS/raster", kFramePixels, RasterState, demo::TestWriteS);
  for (const auto* shapes : {&Shapes(), &TinyShapes()}) {
    for (const Shape& shape : *shapes) {
      const std::vector<g::tPoint>& p = shape.vertices;
      Add("FillPoly" + shape.name + "/raster", FillPixels(p), RasterState,
          [&p] { g::FillPoly(static_cast<int16_t>(p.size()), p.data()); });
    }
  }
  Add("LineFarClipped/raster", ClippedLinePixels(),
      [] {
        RasterState();
        g::SetViewport(kClipLeft, kClipTop, kClipRight, kClipBottom);
      },
      [] {
        for (const Segment& s : FarClippedLines()) g::Line(s.x1, s.y1, s.x2, s.y2);
      });
  // Presenting at the emulated 60 Hz: the CPU time against the real time is
  // the share of a core that a program presenting every refresh uses.
  Add("Present60Hz/raster", kFramePixels,
      [graphics_mode] {
        graphics_mode();
        platform::SetRetraceTiming(platform::RetraceTiming::kRefresh);
      },
      demo::TestOutputToScreen)
      ->Iterations(30)
      ->UseRealTime();
}

}  // namespace bench
