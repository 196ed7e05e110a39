// What the mixing benchmarks play, the same for this library and SDL_mixer:
// a second of 16-bit stereo noise at 48 kHz, as the device takes it, so that
// neither mixer converts or resamples; the mix is taken a device's buffer
// at a time.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

inline constexpr int kMixBlock = 1024;  // frames a call mixes
inline constexpr int kMixVoices = 16;

// Interleaved left and right values of one second.
[[nodiscard]] inline std::vector<int16_t> MixSample() {
  std::vector<int16_t> values(2 * 48'000);
  uint32_t x = 1;
  for (int16_t& v : values) {
    x = x * 1'664'525u + 1'013'904'223u;
    v = static_cast<int16_t>(static_cast<int32_t>(x >> 16) / 4 - 8'192);
  }
  return values;
}

}  // namespace bench
