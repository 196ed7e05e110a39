// The mixer, a block of frames at a time: the speaker's level summed over
// each frame's ticks in closed form, then each voice added into 32-bit sums
// in a loop of its own (samples in runs that need no end test), the sums
// scaled by the master volume and clipped. All of it in integers, so that a
// frame is the same on every host. The gains are at most 65,536 and the
// values 16-bit, so a voice's products fit 32 bits and 16 voices' sums too.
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
constexpr uint64_t kWholeStep = uint64_t{1} << 32;  // a source frame a mix frame
constexpr size_t kBlock = 256;              // frames mixed into the sums at a time

int64_t frames_of(int32_t ms) { return ms > 0 ? int64_t{ms} * kMixRate / 1000 : 0; }

void set_gains(Voice& voice, const services::VoiceSettings& settings) {
  const int64_t volume = Q16(std::clamp(settings.volume, 0.0, 1.0));
  const double pan = std::clamp(settings.pan, -1.0, 1.0);
  voice.gain_left = volume * Q16(std::min(1.0, 1.0 - pan)) >> 16;
  voice.gain_right = volume * Q16(std::min(1.0, 1.0 + pan)) >> 16;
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

// Adds n frames of a tone; false when it ended before them all.
bool add_tone(Voice& voice, int32_t* left, int32_t* right, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const int64_t e = envelope(voice, voice.age);
    if (e < 0) return false;
    const int64_t s = wave_value(voice) * e >> 16;
    left[k] += static_cast<int32_t>(s * voice.gain_left >> 16);
    right[k] += static_cast<int32_t>(s * voice.gain_right >> 16);
    const uint32_t before = voice.phase;
    voice.phase = before + voice.phase_step;
    if (voice.phase < before) voice.noise_due = true;
    ++voice.age;
  }
  return true;
}

// Adds run frames of a sample whose positions all lie before its last frame,
// so that frame i + 1 always exists; a whole step without a fraction copies.
template <int kChannels>
void add_sample_run(Voice& voice, const int16_t* data, int32_t* left, int32_t* right, size_t run) {
  const auto gl = static_cast<int32_t>(voice.gain_left);
  const auto gr = static_cast<int32_t>(voice.gain_right);
  constexpr int kRight = kChannels - 1;
  uint64_t position = voice.position;
  if (voice.step == kWholeStep && (position & 0xFFFF'FFFFu) == 0) {
    const int16_t* d = data + (position >> 32) * kChannels;
    for (size_t k = 0; k < run; ++k) {
      left[k] += d[k * kChannels] * gl >> 16;
      right[k] += d[k * kChannels + kRight] * gr >> 16;
    }
    voice.position = position + run * kWholeStep;
    return;
  }
  for (size_t k = 0; k < run; ++k) {
    const int16_t* d = data + (position >> 32) * kChannels;
    const auto f = static_cast<int32_t>(position >> 16 & 0xFFFF);
    const int32_t l = d[0] + static_cast<int32_t>((d[kChannels] - d[0]) * int64_t{f} >> 16);
    const int32_t r = d[kRight] + static_cast<int32_t>((d[kChannels + kRight] - d[kRight]) * int64_t{f} >> 16);
    left[k] += l * gl >> 16;
    right[k] += r * gr >> 16;
    position += voice.step;
  }
  voice.position = position;
}

// One frame at the sample's last frame, where the next is the first one
// (looping) or itself.
void add_last_frame(Voice& voice, const int16_t* data, int32_t& left, int32_t& right) {
  const auto channels = static_cast<uint64_t>(voice.sample.channels);
  const uint64_t i = voice.position >> 32;
  const uint64_t next = voice.loop ? 0 : i;
  const int64_t f = static_cast<int64_t>(voice.position >> 16 & 0xFFFF);
  const auto value = [&](uint64_t side) {
    const int64_t a = data[i * channels + side];
    return a + ((data[next * channels + side] - a) * f >> 16);
  };
  left += static_cast<int32_t>(value(0) * voice.gain_left >> 16);
  right += static_cast<int32_t>(value(channels - 1) * voice.gain_right >> 16);
  voice.position += voice.step;
}

// Adds n frames of a sample; false when it ended before them all.
bool add_sample(Voice& voice, int32_t* left, int32_t* right, size_t n) {
  const uint64_t length = voice.sample.Length();
  const int16_t* data = voice.sample.frames->data();
  for (size_t k = 0; k < n;) {
    if (voice.loop) voice.position %= length << 32;
    const uint64_t i = voice.position >> 32;
    if (i >= length) return false;
    if (i + 1 == length) {
      add_last_frame(voice, data, left[k], right[k]);
      ++k;
      continue;
    }
    // Frames whose position stays below the last frame's.
    const uint64_t room = ((length - 1) << 32) - voice.position;
    const uint64_t fit = voice.step == 0 ? n - k : (room - 1) / voice.step + 1;
    const auto run = static_cast<size_t>(std::min<uint64_t>(n - k, fit));
    if (voice.sample.channels == 2)
      add_sample_run<2>(voice, data, left + k, right + k, run);
    else
      add_sample_run<1>(voice, data, left + k, right + k, run);
    k += run;
  }
  return true;
}

// Ticks of [a, b) at which timer 2 is high, for a state that holds.
int64_t high_ticks(const platform::SpeakerState& s, int64_t a, int64_t b) {
  if (s.count < 2) return b - a;
  const int64_t before = std::max<int64_t>(0, std::min(b, s.start) - a);  // a wave not started yet is high
  a = std::max(a, s.start);
  if (a >= b) return before;
  const auto count = static_cast<int64_t>(s.count);
  const int64_t high = (count + 1) / 2;
  const auto highs_to = [&](int64_t t) { return (t - s.start) / count * high + std::min((t - s.start) % count, high); };
  return before + highs_to(b) - highs_to(a);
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

void Mixer::SetMasterVolume(double volume) { master_ = Q16(std::clamp(volume, 0.0, 16.0)); }

void Mixer::SpeakerChanged(int64_t tick, const platform::SpeakerState& state) {
  speaker_changes_.emplace_back(tick, state);
}

int32_t Mixer::SpeakerValue(int64_t frame) {
  const int64_t first = FirstTick(frame);
  const int64_t end = FirstTick(frame + 1);
  int64_t sum = 0;
  for (int64_t t = first; t < end;) {
    while (!speaker_changes_.empty() && speaker_changes_.front().first <= t) {
      speaker_ = speaker_changes_.front().second;
      speaker_changes_.pop_front();
    }
    const int64_t next = speaker_changes_.empty() ? end : std::min(end, speaker_changes_.front().first);
    if (speaker_.gate && speaker_.data) sum += 2 * high_ticks(speaker_, t, next) - (next - t);
    t = next;
  }
  return static_cast<int32_t>(sum * kSpeakerLevel / (end - first));
}

void Mixer::Mix(int16_t* out, size_t frames) {
  int32_t left[kBlock];
  int32_t right[kBlock];
  while (frames > 0) {
    const size_t n = std::min(frames, kBlock);
    const bool silent = !(speaker_.gate && speaker_.data) && speaker_changes_.empty();
    for (size_t k = 0; k < n; ++k) left[k] = right[k] = silent ? 0 : SpeakerValue(frame_ + static_cast<int64_t>(k));
    for (Voice& voice : voices_) {
      if (voice.kind == Voice::Kind::kFree) continue;
      const bool playing = voice.kind == Voice::Kind::kSample ? add_sample(voice, left, right, n)
                                                              : add_tone(voice, left, right, n);
      if (!playing) voice = Voice{};
    }
    for (size_t k = 0; k < n; ++k) {
      out[2 * k] = static_cast<int16_t>(std::clamp<int64_t>(left[k] * master_ >> 16, -32'768, 32'767));
      out[2 * k + 1] = static_cast<int16_t>(std::clamp<int64_t>(right[k] * master_ >> 16, -32'768, 32'767));
    }
    out += 2 * n;
    frames -= n;
    frame_ += static_cast<int64_t>(n);
  }
}

}  // namespace sound
