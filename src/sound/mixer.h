// The mixer: the speaker and kVoices voices summed into 16-bit stereo
// frames at kMixRate, by the rules that <raster/sound.h> states. It knows no
// clock: it mixes the next frames when asked, and the speaker's changes come
// stamped in timer ticks, which it places inside the frames they fall in.
// Not thread-safe; the sound layer holds a lock around it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include <raster/sound.h>
#include "platform/speaker.h"

namespace sound {

using services::kMixRate;
using services::kVoices;

// The first timer tick of mix frame n: ceil(n * 1,193,182 / 48,000).
[[nodiscard]] constexpr int64_t FirstTick(int64_t frame) {
  return (frame * platform::kTimerHz + kMixRate - 1) / kMixRate;
}
// The mix frame that timer tick lies in.
[[nodiscard]] constexpr int64_t FrameOfTick(int64_t tick) { return tick * kMixRate / platform::kTimerHz; }

// Q16 fixed point of a factor: round(value * 65,536).
[[nodiscard]] int64_t Q16(double value);

// One voice's state while it plays.
struct Voice {
  enum class Kind { kFree, kSample, kTone };
  Kind kind = Kind::kFree;
  int64_t gain_left = 0;   // G of the left side, Q16
  int64_t gain_right = 0;
  bool loop = false;
  // A sample: its frames and the 32.32 position.
  services::Sample sample;
  uint64_t position = 0;
  uint64_t step = 0;
  // A tone: the wave, its phase, the noise, the envelope in frames.
  services::Wave wave = services::Wave::kSquare;
  double hz = 0;
  uint32_t phase = 0;
  uint32_t phase_step = 0;
  uint64_t duty = 0;        // round(duty * 2^32)
  uint32_t noise = 0;       // x
  int32_t noise_value = 0;
  bool noise_due = true;    // the value changes at this frame
  int64_t age = 0;          // k: frames played
  int64_t attack = 0, decay = 0, release = 0;
  int64_t sustain = 65'536; // S
  int64_t release_at = -1;  // the frame k at which the release starts; -1 not yet
};

class Mixer {
 public:

  int PlaySample(const services::Sample& sample, const services::VoiceSettings& settings);
  int PlayTone(const services::Tone& tone, const services::VoiceSettings& settings);
  void SetVoice(int voice, const services::VoiceSettings& settings);
  void StopVoice(int voice);
  [[nodiscard]] bool VoicePlaying(int voice) const;
  void SetMasterVolume(double volume);

  // The speaker takes state from tick on (ticks before the next frame to
  // mix count from that frame's first tick).
  void SpeakerChanged(int64_t tick, const platform::SpeakerState& state);

  // Mixes the next frames into out, left and right interleaved.
  void Mix(int16_t* out, size_t frames);
  // Frames mixed so far.
  [[nodiscard]] int64_t Frame() const { return frame_; }

 private:
  // The speaker's value of a frame; the changes up to its end applied.
  [[nodiscard]] int32_t SpeakerValue(int64_t frame);
  int FreeVoice() const;

  std::array<Voice, kVoices> voices_{};
  int64_t master_ = 65'536;
  int64_t frame_ = 0;
  platform::SpeakerState speaker_;
  std::deque<std::pair<int64_t, platform::SpeakerState>> speaker_changes_;
};

}  // namespace sound
