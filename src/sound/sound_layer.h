// Looking at the sound layer from outside (the benchmarks): how far the mix
// and the device have got, where the last voice began, and how often the
// device came late for frames.
#pragma once

#include <cstdint>

namespace sound {

struct SoundCounters {
  int64_t mixed = 0;        // frames mixed since the program started
  int64_t played = 0;       // the first frame the device has not taken yet
  int64_t voice_start = -1; // the mix frame the latest PlaySample or PlayTone began at
  int64_t pulls = 0;        // the device's requests for frames
  // Requests that came more than a device buffer's time (kDeviceFrames)
  // after what the device held ran out, reckoned as the frames given less
  // those played at 48,000 a second since, two buffers at most: the device
  // ran dry waiting.
  int64_t late_pulls = 0;
  int64_t dropped = 0;      // mixed frames the device never took, having fallen behind the clock by more than the queue keeps
};
[[nodiscard]] SoundCounters Counters();

}  // namespace sound
