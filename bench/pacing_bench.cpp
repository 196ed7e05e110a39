// Presenting at the emulated 60 Hz while every processor is busy: 600
// frames, each one OutputToScreen, with as many spinning threads as the
// machine has processors. A frame that takes more than one and a half
// refreshes missed its retrace; the count of them is the "missed" counter.
// Beside it, the limit: a plain sleep_until to the start of each refresh under
// the same load, missed when it wakes after the retrace would have ended.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/register.h"
#include <raster/graphics.h>
#include "platform/adapter.h"

namespace bench {
namespace {

constexpr int kFrames = 600;
constexpr auto kRefresh = std::chrono::nanoseconds(1'000'000'000 / 60);
constexpr auto kRetrace = kRefresh * 45 / 525;

// Runs frames() beside one spinning thread per processor and reports the
// misses it counts.
template <typename Frames>
void under_load(benchmark::State& state, Frames frames) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k)
    load.emplace_back([&stop] {
      volatile uint64_t sink = 0;
      while (!stop.load(std::memory_order_relaxed)) sink = sink + 1;
    });
  int64_t missed = 0;
  for (auto _ : state) missed += frames();
  stop = true;
  for (std::thread& t : load) t.join();
  state.counters["missed"] = static_cast<double>(missed);
}

}  // namespace

void RegisterPacing() {
  benchmark::RegisterBenchmark("Present60HzLoaded/raster", [](benchmark::State& state) {
    RasterState();
    graphics::InitGraph();
    platform::SetRetraceTiming(platform::RetraceTiming::kRefresh);
    under_load(state, [] {
      int64_t missed = 0;
      graphics::OutputToScreen();  // the first frame finds the refresh
      auto last = std::chrono::steady_clock::now();
      for (int frame = 1; frame < kFrames; ++frame) {
        graphics::OutputToScreen();
        const auto now = std::chrono::steady_clock::now();
        if (now - last > kRefresh * 3 / 2) ++missed;
        last = now;
      }
      return missed;
    });
    platform::SetRetraceTiming(platform::RetraceTiming::kImmediate);
  })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("Present60HzLoaded/limit:sleep_until", [](benchmark::State& state) {
    under_load(state, [] {
      int64_t missed = 0;
      const auto start = std::chrono::steady_clock::now();
      for (int frame = 1; frame < kFrames; ++frame) {
        const auto refresh = start + frame * kRefresh;
        std::this_thread::sleep_until(refresh);
        if (std::chrono::steady_clock::now() - refresh > kRetrace) ++missed;
      }
      return missed;
    });
  })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace bench
