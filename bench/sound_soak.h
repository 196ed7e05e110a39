// The sound soak: frames of a 60 Hz present loop with sound playing beside
// it, and what the sound layer counted meanwhile. Used by raster_sound_soak
// (ten minutes) and by the benchmark row SoundBeside60Hz (seconds).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/sound_scenes.h"
#include <raster/graphics.h>
#include <raster/sound.h>
#include "sound/sound_layer.h"

namespace bench {

struct SoakResult {
  int64_t start_dropped = 0;  // mixed frames the device never took in the first half second (its start)
  int64_t presents = 0;
  int64_t missed = 0;      // presents more than one and a half refreshes after the last
  int64_t pulls = 0;       // the device's requests meanwhile
  int64_t late_pulls = 0;  // of them, late (sound/sound_layer.h)
  int64_t dropped = 0;     // mixed frames the device never took
};

// Presents frames at the 60 Hz refresh (graphics mode on), with a looping
// sample, a tone every 30 frames and the speaker on every other second:
// first half a second, the device's start (a sound server's stream can be
// slow to start, which drops frames once), then frames, counted.
inline SoakResult Soak(int64_t frames) {
  services::Sample sample;
  sample.rate = 44'100;
  sample.channels = 2;
  sample.frames = std::make_shared<const std::vector<int16_t>>(MixSample());
  const sound::SoundCounters opened = sound::Counters();
  const int loop = services::PlaySample(sample, {0.25, 0.0, 1.0, true});
  constexpr int64_t kStart = 30;
  SoakResult result;
  sound::SoundCounters before;
  constexpr auto kRefresh = std::chrono::nanoseconds(1'000'000'000 / 60);
  auto last = std::chrono::steady_clock::now();
  for (int64_t frame = -kStart; frame < frames; ++frame) {
    if (frame == 0) {
      before = sound::Counters();
      result.start_dropped = before.dropped - opened.dropped;
    }
    const int64_t k = frame + kStart;  // the scene's frame
    if (k % 30 == 0)
      static_cast<void>(services::PlayTone({services::Wave::kSquare, 220.0 + 55.0 * static_cast<double>(k / 30 % 8), 0.5,
                                            {2, 20, 0.5, 30}, 60},
                                           {0.3, k % 60 == 0 ? -0.5 : 0.5}));
    if (k % 120 == 0) services::Sound(440);
    if (k % 120 == 60) services::NoSound();
    const auto x = static_cast<int32_t>(k % 600);
    graphics::SetColor(x % 256, 255 - x % 256, 128);
    graphics::Bar(x, 200, x + 40, 280);
    graphics::OutputToScreen();
    const auto now = std::chrono::steady_clock::now();
    if (frame > 0 && now - last > kRefresh * 3 / 2) ++result.missed;
    last = now;
    if (frame >= 0) ++result.presents;
  }
  services::NoSound();
  services::StopVoice(loop);
  const sound::SoundCounters after = sound::Counters();
  result.pulls = after.pulls - before.pulls;
  result.late_pulls = after.late_pulls - before.late_pulls;
  result.dropped = after.dropped - before.dropped;
  return result;
}

}  // namespace bench
