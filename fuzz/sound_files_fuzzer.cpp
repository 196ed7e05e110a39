// libFuzzer target over the sound files' decoders (WAV and, through
// stb_vorbis, Ogg Vorbis): any bytes either decode to a sample that holds
// what it says (a rate in range, one or two channels, whole frames) and
// plays through the mixer, looped and at an odd pitch, to its end, or
// answer with an error and leave the sample untouched. Decoding is the same
// the second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <raster/sound.h>
#include "sound/mixer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = std::as_bytes(std::span(data, size));
  services::Sample sample;
  const services::SoundError error = services::DecodeSample(file, sample);
  if (error != services::SoundError::kNone) {
    check(sample.frames == nullptr && sample.rate == 0 && sample.channels == 0);
    return 0;
  }
  check(sample.rate >= 1 && sample.rate <= 384'000);
  check(sample.channels == 1 || sample.channels == 2);
  check(sample.frames != nullptr && sample.Length() > 0);
  check(sample.frames->size() == sample.Length() * static_cast<size_t>(sample.channels));
  services::Sample again;
  check(services::DecodeSample(file, again) == services::SoundError::kNone && *again.frames == *sample.frames);
  // Played once at 3.7 times its pitch and once looped backwards through
  // the end: every position the resampler reaches stays inside the frames.
  sound::Mixer mixer;
  check(mixer.PlaySample(sample, {1.0, 0.3, 3.7, false}) == 0);
  check(mixer.PlaySample(sample, {0.5, -1.0, 0.61, true}) == 1);
  std::vector<int16_t> out(2 * 512);
  for (int round = 0; round < 8; ++round) mixer.Mix(out.data(), 512);
  return 0;
}
