// Presenting into the SDL2 window: the whole path of a frame from Buf to the
// window, measured in CPU time of the whole process per presented frame, so
// that the threads of a software OpenGL renderer count too. The retrace wait
// is switched off, so each iteration is one frame as fast as it goes. Skipped
// where no window can be opened (no display server).
#include <cstdlib>

#include "bench/register.h"
#include <raster/graphics.h>
#include "display/display.h"
#include <raster/display.h>

namespace bench {

void RegisterWindow() {
  benchmark::RegisterBenchmark("PresentWindow/raster", [](benchmark::State& state) {
    RasterState();
    // A benchmark before this one may have left graphics mode on, headless.
    graphics::CloseGraph();
    services::EnableWindowDisplay();
    graphics::InitGraph();
    if (display::CurrentDisplayKind() != display::DisplayKind::kWindow) {
      graphics::CloseGraph();
      display::RegisterWindowFactory(nullptr);
      state.SkipWithError("no window could be opened (no display server)");
      return;
    }
    for (auto _ : state) graphics::OutputToScreen();
    graphics::CloseGraph();
    // The other benchmarks present headless.
    display::RegisterWindowFactory(nullptr);
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(graphics::kScreenPixels), benchmark::Counter::kIsIterationInvariantRate);
  })->MeasureProcessCPUTime()->UseRealTime();
}

}  // namespace bench
