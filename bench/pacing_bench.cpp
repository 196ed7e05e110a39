// Presenting at the emulated 60 Hz while every processor is busy: 600
// frames, each one OutputToScreen, with as many spinning threads as the
// machine has processors. A frame that takes more than one and a half
// refreshes missed its retrace; the count of them is the "missed" counter.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/register.h"
#include "graphics/graphics.h"
#include "platform/adapter.h"

namespace bench {

void RegisterPacing() {
  benchmark::RegisterBenchmark("Present60HzLoaded/raster", [](benchmark::State& state) {
    RasterState();
    graphics::InitGraph();
    platform::SetRetraceTiming(platform::RetraceTiming::kRefresh);
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k)
      load.emplace_back([&stop] {
        volatile uint64_t sink = 0;
        while (!stop.load(std::memory_order_relaxed)) sink = sink + 1;
      });
    constexpr int kFrames = 600;
    constexpr auto kMissed = std::chrono::nanoseconds(1'000'000'000 / 60 * 3 / 2);
    int64_t missed = 0;
    for (auto _ : state) {
      graphics::OutputToScreen();  // the first frame finds the refresh
      auto last = std::chrono::steady_clock::now();
      for (int frame = 1; frame < kFrames; ++frame) {
        graphics::OutputToScreen();
        const auto now = std::chrono::steady_clock::now();
        if (now - last > kMissed) ++missed;
        last = now;
      }
    }
    stop = true;
    for (std::thread& t : load) t.join();
    platform::SetRetraceTiming(platform::RetraceTiming::kImmediate);
    state.counters["missed"] = static_cast<double>(missed);
  })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace bench
