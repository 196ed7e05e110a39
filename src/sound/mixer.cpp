// The mixer, frame by frame: the speaker's ticks averaged over the frame,
// then each voice's value scaled by its envelope and gains, the sum scaled
// by the master volume and clipped. All of it in integers, so that a frame
// is the same on every host.
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {
namespace {

using services::Wave;

constexpr int64_t kFull = 65'536;           // Q16 one
constexpr int64_t kSpeakerLevel = 8'192;    // the speaker's swing each side of rest
constexpr uint32_t kNoiseSeed = 2'463'534'242u;
constexpr double kTwoTo32 = 4'294'967'296.0;

int64_t frames_of(int32_t ms) { return ms > 0 ? int64_t{ms} * kMixRate / 1000 : 0; }

void set_gains(Voice& voice, const services::VoiceSettings& settings) {
  const int64_t volume = Q16(settings.volume);
  voice.gain_left = volume * Q16(std::min(1.0, 1.0 - settings.pan)) >> 16;
  voice.gain_right = volume * Q16(std::min(1.0, 1.0 + settings.pan)) >> 16;
  voice.loop = settings.loop;
}

uint64_t sample_step(int32_t rate, double pitch) {
  return static_cast<uint64_t>(std::llround(rate * pitch * kTwoTo32 / kMixRate));
}

uint32_t tone_step(double hz, double pitch) {
  return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(hz * pitch * kTwoTo32 / kMixRate)));
}

// The envelope before any release, at frame k.
int64_t envelope_held(const Voice& voice, int64_t k) {
  if (k < voice.attack) return kFull * (k + 1) / voice.attack;
  const int64_t j = k - voice.attack;
  if (j < voice.decay) return kFull - (kFull - voice.sustain) * (j + 1) / voice.decay;
  return voice.sustain;
}

// The envelope at frame k, or -1 once the release has ended.
int64_t envelope(const Voice& voice, int64_t k) {
  if (voice.release_at < 0 || k < voice.release_at) return envelope_held(voice, k);
  const int64_t j = k - voice.release_at;
  if (j >= voice.release) return -1;
  const int64_t level = voice.release_at > 0 ? envelope_held(voice, voice.release_at - 1) : 0;
  return level - level * (j + 1) / voice.release;
}

int32_t noise_next(Voice& voice) {
  uint32_t x = voice.noise;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  voice.noise = x;
  return static_cast<int16_t>(static_cast<uint16_t>(x >> 16));
}

int32_t wave_value(Voice& voice) {
  const uint32_t p = voice.phase;
  switch (voice.wave) {
    case Wave::kSquare: return p < voice.duty ? 32'767 : -32'767;
    case Wave::kSaw: return static_cast<int32_t>(p >> 16) - 32'768;
    case Wave::kTriangle: {
      const int32_t v = p < 0x8000'0000u ? static_cast<int32_t>(p >> 15)
                                         : 65'535 - static_cast<int32_t>((p - 0x8000'0000u) >> 15);
      return 2 * v - 32'768;
    }
    case Wave::kSine:
      return static_cast<int32_t>(std::lround(32'767.0 * std::sin(2.0 * std::numbers::pi * p / kTwoTo32)));
    case Wave::kNoise:
      if (voice.noise_due) voice.noise_value = noise_next(voice);
      voice.noise_due = false;
      return voice.noise_value;
  }
  return 0;
}

// One frame of a tone, both sides, or false when it has ended.
bool tone_frame(Voice& voice, int64_t& left, int64_t& right) {
  const int64_t e = envelope(voice, voice.age);
  if (e < 0) return false;
  const int64_t s = wave_value(voice) * e >> 16;
  left = s * voice.gain_left >> 16;
  right = s * voice.gain_right >> 16;
  const uint32_t before = voice.phase;
  voice.phase = before + voice.phase_step;
  if (voice.phase < before) voice.noise_due = true;
  ++voice.age;
  return true;
}

// One frame of a sample, both sides, or false when it has ended.
bool sample_frame(Voice& voice, int64_t& left, int64_t& right) {
  const uint64_t length = voice.sample.Length();
  if (voice.loop) voice.position %= length << 32;
  const uint64_t i = voice.position >> 32;
  if (i >= length) return false;
  const uint64_t next = i + 1 < length ? i + 1 : (voice.loop ? 0 : i);
  const int64_t f = static_cast<int64_t>(voice.position >> 16 & 0xFFFF);
  const std::vector<int16_t>& data = *voice.sample.frames;
  const auto channels = static_cast<uint64_t>(voice.sample.channels);
  const auto value = [&](uint64_t side) {
    const int64_t a = data[i * channels + side];
    const int64_t b = data[next * channels + side];
    return a + ((b - a) * f >> 16);
  };
  left = value(0) * voice.gain_left >> 16;
  right = value(channels - 1) * voice.gain_right >> 16;
  voice.position += voice.step;
  return true;
}

}  // namespace

int64_t Q16(double value) { return std::llround(value * kFull); }

int Mixer::FreeVoice() const {
  for (int v = 0; v < kVoices; ++v)
    if (voices_[static_cast<size_t>(v)].kind == Voice::Kind::kFree) return v;
  return -1;
}

int Mixer::PlaySample(const services::Sample& sample, const services::VoiceSettings& settings) {
  const int v = FreeVoice();
  if (v < 0 || sample.Length() == 0 || sample.rate <= 0 || !(settings.pitch > 0)) return -1;
  Voice& voice = voices_[static_cast<size_t>(v)];
  voice = Voice{};
  voice.kind = Voice::Kind::kSample;
  voice.sample = sample;
  voice.step = sample_step(sample.rate, settings.pitch);
  set_gains(voice, settings);
  return v;
}

int Mixer::PlayTone(const services::Tone& tone, const services::VoiceSettings& settings) {
  const int v = FreeVoice();
  if (v < 0 || !(tone.hz >= 0) || !(settings.pitch > 0)) return -1;
  Voice& voice = voices_[static_cast<size_t>(v)];
  voice = Voice{};
  voice.kind = Voice::Kind::kTone;
  voice.wave = tone.wave;
  voice.hz = tone.hz;
  voice.phase_step = tone_step(tone.hz, settings.pitch);
  voice.duty = static_cast<uint64_t>(std::llround(std::clamp(tone.duty, 0.0, 1.0) * kTwoTo32));
  voice.noise = kNoiseSeed;
  voice.attack = frames_of(tone.envelope.attack_ms);
  voice.decay = frames_of(tone.envelope.decay_ms);
  voice.release = frames_of(tone.envelope.release_ms);
  voice.sustain = Q16(std::clamp(tone.envelope.sustain, 0.0, 1.0));
  voice.release_at = tone.length_ms > 0 ? frames_of(tone.length_ms) : -1;
  set_gains(voice, settings);
  return v;
}

void Mixer::SetVoice(int v, const services::VoiceSettings& settings) {
  if (!VoicePlaying(v) || !(settings.pitch > 0)) return;
  Voice& voice = voices_[static_cast<size_t>(v)];
  set_gains(voice, settings);
  if (voice.kind == Voice::Kind::kSample)
    voice.step = sample_step(voice.sample.rate, settings.pitch);
  else
    voice.phase_step = tone_step(voice.hz, settings.pitch);
}

void Mixer::StopVoice(int v) {
  if (!VoicePlaying(v)) return;
  Voice& voice = voices_[static_cast<size_t>(v)];
  if (voice.kind == Voice::Kind::kSample) {
    voice = Voice{};
  } else if (voice.release_at < 0 || voice.release_at > voice.age) {
    voice.release_at = voice.age;
  }
}

bool Mixer::VoicePlaying(int v) const {
  return v >= 0 && v < kVoices && voices_[static_cast<size_t>(v)].kind != Voice::Kind::kFree;
}

void Mixer::SpeakerChanged(int64_t tick, const platform::SpeakerState& state) {
  speaker_changes_.emplace_back(tick, state);
}

int64_t Mixer::SpeakerValue() {
  const int64_t first = FirstTick(frame_);
  const int64_t end = FirstTick(frame_ + 1);
  int64_t sum = 0;
  for (int64_t t = first; t < end; ++t) {
    while (!speaker_changes_.empty() && speaker_changes_.front().first <= t) {
      speaker_ = speaker_changes_.front().second;
      speaker_changes_.pop_front();
    }
    if (speaker_.gate && speaker_.data) sum += platform::Timer2Output(speaker_, t) ? 1 : -1;
  }
  return sum * kSpeakerLevel / (end - first);
}

void Mixer::Mix(int16_t* out, size_t frames) {
  for (size_t n = 0; n < frames; ++n) {
    const int64_t speaker = SpeakerValue();
    int64_t left = speaker;
    int64_t right = speaker;
    for (Voice& voice : voices_) {
      if (voice.kind == Voice::Kind::kFree) continue;
      int64_t l = 0;
      int64_t r = 0;
      const bool playing = voice.kind == Voice::Kind::kSample ? sample_frame(voice, l, r) : tone_frame(voice, l, r);
      if (!playing) {
        voice = Voice{};
        continue;
      }
      left += l;
      right += r;
    }
    out[2 * n] = static_cast<int16_t>(std::clamp<int64_t>(left * master_ >> 16, -32'768, 32'767));
    out[2 * n + 1] = static_cast<int16_t>(std::clamp<int64_t>(right * master_ >> 16, -32'768, 32'767));
    ++frame_;
  }
}

}  // namespace sound
