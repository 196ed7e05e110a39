// Looking at the sound layer from outside (the benchmarks): how far the mix
// and the device have got, and where the last voice began.
#pragma once

#include <cstdint>

namespace sound {

struct SoundCounters {
  int64_t mixed = 0;        // frames mixed since the program started
  int64_t played = 0;       // the first frame the device has not taken yet
  int64_t voice_start = -1; // the mix frame the latest PlaySample or PlayTone began at
};
[[nodiscard]] SoundCounters Counters();

}  // namespace sound
