// Sound beside a 60 Hz present loop for a long while, as a game has it: a
// looping sample resampled from 44.1 kHz, a short tone every half second and
// the speaker every other second, with a bar drawn and presented each frame.
// Prints how often the device came late for frames (the sound layer's
// reckoning of its requests against the clock), the mixed frames it never
// took (those of its first half second apart), and the presents that missed
// their refresh.
//
//   raster_sound_soak [SECONDS]    # 600 by default; the device SDL picks
//
// tools/sound-soak runs it under a virtual X server and a sound server of
// its own, which counts the underruns it saw too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/sound_soak.h"
#include <raster/graphics.h>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: raster_sound_soak [SECONDS]\n");
    return 2;
  }
  ::setenv("RASTER_AUDIO", "device", 0);
  graphics::InitGraph();
  const bench::SoakResult result = bench::Soak(static_cast<int64_t>(seconds * 60));
  graphics::CloseGraph();
  std::printf("sound soak: %.0f s, %lld frames presented, %lld missed their refresh; device requests %lld, "
              "late %lld; mixed frames dropped %lld (and %lld in the device's start)\n",
              seconds, static_cast<long long>(result.presents), static_cast<long long>(result.missed),
              static_cast<long long>(result.pulls), static_cast<long long>(result.late_pulls),
              static_cast<long long>(result.dropped), static_cast<long long>(result.start_dropped));
  return result.late_pulls == 0 && result.dropped == 0 ? 0 : 1;
}
