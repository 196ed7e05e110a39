// Registering one benchmark: a name "<workload>/<who>", where who is `raster`
// (this library), `limit:<what>` (the plain loop that bounds the workload) or
// a peer (`allegro`, `sdl2`, `sdl2_gfx`, `cairo`, `libpng`, `stb`, `chafa`, with `:<how>` for a
// variant); the pixels one call draws, reported as pixels per second; the
// set-up, run once before the timed loop; and the body, timed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/scenes.h"
#include <raster/graphics.h>

namespace bench {

template <class Setup, class Body>
benchmark::internal::Benchmark* Add(const std::string& name, int64_t pixels, Setup setup, Body body) {
  return benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    setup();
    for (auto _ : state) {
      body();
      benchmark::ClobberMemory();
    }
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
  });
}

// The short-line family for `who`: for each length and each half (wider than
// high, or not), the workload ShortLines/<half>/<who>/length:<length>, whose
// body is body_for(lines), the 64 lines it draws.
template <class Setup, class BodyFor>
void AddShortLines(const std::string& who, Setup setup, BodyFor body_for) {
  for (const bool steep : {false, true}) {
    for (int length : kShortLineLengths) {
      const std::vector<Segment> lines = ShortLines(length, steep);
      Add(std::string("ShortLines/") + (steep ? "steep/" : "shallow/") + who + "/length:" + std::to_string(length),
          TotalPixels(lines), setup, body_for(lines));
    }
  }
}

// The drawing state of every benchmark of this library: the defaults, then
// the benchmark colours, the frame cleared to the paper colour, and the
// retrace wait switched off.
void RasterState();
// Pixels that one FillPoly of p sets, in that state.
[[nodiscard]] int64_t FillPixels(const std::vector<graphics::tPoint>& p);

// The pixels that one call of a shape workload changes as this library draws
// it ("FillCircle"), counted when RegisterShapes registered it; the peers'
// benchmarks of the same workload report the same count.
[[nodiscard]] int64_t PixelsOf(const std::string& workload);

// The name "<workload>/<who>/size:<size>" of a sprite workload, and the
// pixels one call draws.
[[nodiscard]] std::string SpriteWorkload(const std::string& workload, const std::string& who, const SpriteSize& size);
[[nodiscard]] int64_t SpritePixels(const SpriteSize& size);
// The sprite pictures without their Alpha, and the smaller source of a zoom.
[[nodiscard]] const graphics::tImage& Opaque(const SpriteSize& size);
[[nodiscard]] const graphics::tImage& OpaquePicture(int32_t width, int32_t height);
[[nodiscard]] const graphics::tImage& ZoomSource(const SpriteSize& size, const Zoom& zoom);

void RegisterRaster();
void RegisterSprites();
void RegisterLimits();
void RegisterFamilies();
void RegisterShapes();
void RegisterAllegro();
void RegisterSdlGfx();
void RegisterSdlSprites();
void RegisterCairo();
void RegisterWindow();
void RegisterPacing();
void RegisterPng();
void RegisterSound();
void RegisterSdlMixer();
void RegisterChafa();
void RegisterTerminal();
void RegisterPixman();

}  // namespace bench
