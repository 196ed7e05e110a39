// Ogg Vorbis through stb_vorbis (Debian's libstb-dev), compiled here whole.
#include "sound/vorbis.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include <stb/stb_vorbis.h>

namespace sound {

services::SoundError DecodeVorbis(std::span<const std::byte> file, services::Sample& sample) {
  if (file.size() > INT_MAX) return services::SoundError::kUnsupported;
  int channels = 0;
  int rate = 0;
  short* decoded = nullptr;
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(file.data()),
                                              static_cast<int>(file.size()), &channels, &rate, &decoded);
  const std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
  if (frames < 0 || decoded == nullptr) return services::SoundError::kDamaged;
  if (channels < 1 || channels > 2) return services::SoundError::kUnsupported;
  if (rate < 1 || rate > 384'000) return services::SoundError::kDamaged;
  if (frames == 0) return services::SoundError::kEmpty;
  const size_t values = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  sample.rate = rate;
  sample.channels = channels;
  sample.frames = std::make_shared<const std::vector<int16_t>>(decoded, decoded + values);
  return services::SoundError::kNone;
}

}  // namespace sound
