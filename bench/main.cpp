// The benchmark suite: this library, the limits, the families and whatever
// peers were found at build time, in one binary and one run. The font comes
// from the source tree, so the suite runs from any directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/register.h"
#include <raster/graphics.h>

namespace {

void LoadFont() {
  std::ifstream file(RASTER_FONT_FILE, std::ios::binary);
  for (auto& glyph : graphics::TextMassiv)
    for (uint8_t& row : glyph) row = static_cast<uint8_t>(file.get());
  if (!file) std::fprintf(stderr, "%s: font not read; text runs on whatever glyphs that gives\n", RASTER_FONT_FILE);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  LoadFont();
  std::string peers;
  bench::RegisterRaster();
  bench::RegisterLimits();
  bench::RegisterShapes();
  bench::RegisterSprites();
#if RASTER_BENCH_PACING
  bench::RegisterPacing();
  bench::RegisterSound();
#endif
#if RASTER_BENCH_NATIVE
  bench::RegisterTerminal();
#endif
#if RASTER_BENCH_WINDOW
  bench::RegisterWindow();
#endif
#if RASTER_BENCH_ALLEGRO
  bench::RegisterAllegro();
  peers += "allegro ";
#endif
#if RASTER_BENCH_SDL2_GFX
  bench::RegisterSdlGfx();
  peers += "sdl2_gfx ";
#endif
#if RASTER_BENCH_SDL2_MIXER
  bench::RegisterSdlMixer();
  peers += "sdl2_mixer ";
#endif
#if RASTER_BENCH_SDL2
  bench::RegisterSdlSprites();
  peers += "sdl2 ";
#endif
#if RASTER_BENCH_CAIRO
  bench::RegisterCairo();
  peers += "cairo ";
#endif
#if RASTER_BENCH_CHAFA
  bench::RegisterChafa();
  peers += "chafa ";
#endif
#if RASTER_BENCH_PNG
  bench::RegisterPng();
  peers += "libpng stb ";
#endif
#if RASTER_BENCH_PIXMAN
  bench::RegisterPixman();
  peers += "pixman ";
#endif
  bench::RegisterFamilies();
  benchmark::AddCustomContext("peers", peers.empty() ? "none" : peers);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
