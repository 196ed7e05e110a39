// The reference of the sound layer, written from the rules of
// <raster/sound.h> and of the 8254 timer rather than from the code: the
// speaker runs tick by tick as the timer counts down its half periods, and
// every voice is computed from its frame number alone (the position n *
// step, the phase n * step), never by stepping a state along.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace reference {

inline constexpr int64_t kTimerHz = 1'193'182;
inline constexpr int64_t kRate = 48'000;

// A byte written to a port at a timer tick.
struct PortWrite {
  int64_t tick = 0;
  uint16_t port = 0;
  uint8_t value = 0;
};

// The ticks of frame n: [FrameTick(n), FrameTick(n + 1)).
inline int64_t FrameTick(int64_t n) { return (n * kTimerHz + kRate - 1) / kRate; }

// The speaker's value for each of frames frames, as the timer makes it: a
// new count or a rising gate reloads the high half; each half counts down
// one tick at a time, (count + 1) / 2 ticks high, count / 2 ticks low.
inline std::vector<int32_t> Speaker(std::span<const PortWrite> writes, int64_t frames) {
  std::vector<int32_t> out;
  size_t next = 0;
  uint8_t port61 = 0;
  bool second_byte = false;
  uint32_t low = 0;
  int64_t count = 65'536;
  bool high = true;
  int64_t left = (count + 1) / 2;
  const auto reload = [&] {
    high = true;
    left = (count + 1) / 2;
  };
  for (int64_t n = 0; n < frames; ++n) {
    int64_t sum = 0;
    const int64_t first = FrameTick(n);
    const int64_t end = FrameTick(n + 1);
    for (int64_t t = first; t < end; ++t) {
      for (; next < writes.size() && writes[next].tick <= t; ++next) {
        const PortWrite& w = writes[next];
        if (w.port == 0x43 && w.value == 0xB6) second_byte = false;
        if (w.port == 0x42 && !second_byte) {
          low = w.value;
          second_byte = true;
        } else if (w.port == 0x42) {
          second_byte = false;
          count = (uint32_t{w.value} << 8 | low) == 0 ? 65'536 : (uint32_t{w.value} << 8 | low);
          reload();
        }
        if (w.port == 0x61) {
          if ((w.value & 1) != 0 && (port61 & 1) == 0) reload();
          port61 = w.value;
        }
      }
      const bool sounding = (port61 & 3) == 3;
      if (sounding) sum += (high || count == 1) ? 1 : -1;
      if (sounding && count > 1 && --left == 0) {
        high = !high;
        left = high ? (count + 1) / 2 : count / 2;
      }
    }
    out.push_back(static_cast<int32_t>(sum * 8'192 / (end - first)));
  }
  return out;
}

// One voice's contribution, left and right, frame by frame.
struct Sides {
  std::vector<int64_t> left, right;
};

inline int64_t Fixed(double v) { return std::llround(v * 65'536); }

inline void Gains(double volume, double pan, int64_t& left, int64_t& right) {
  const double v = std::clamp(volume, 0.0, 1.0);
  const double p = std::clamp(pan, -1.0, 1.0);
  left = Fixed(v) * Fixed(std::min(1.0, 1.0 - p)) >> 16;
  right = Fixed(v) * Fixed(std::min(1.0, 1.0 + p)) >> 16;
}

struct SampleVoice {
  std::vector<int16_t> values;  // interleaved
  int channels = 1;
  int32_t rate = 48'000;
  double volume = 1, pan = 0, pitch = 1;
  bool loop = false;
};

inline Sides PlaySample(const SampleVoice& v, int64_t frames) {
  Sides out{std::vector<int64_t>(static_cast<size_t>(frames)), std::vector<int64_t>(static_cast<size_t>(frames))};
  const uint64_t length = v.values.size() / static_cast<size_t>(v.channels);
  const auto step = static_cast<uint64_t>(std::llround(v.rate * v.pitch * 4294967296.0 / kRate));
  int64_t gl = 0, gr = 0;
  Gains(v.volume, v.pan, gl, gr);
  for (int64_t n = 0; n < frames; ++n) {
    uint64_t position = static_cast<uint64_t>(n) * step;
    if (v.loop) position %= length << 32;
    const uint64_t i = position >> 32;
    if (i >= length) break;
    const uint64_t j = i + 1 < length ? i + 1 : (v.loop ? 0 : i);
    const auto f = static_cast<int64_t>((position & 0xFFFF'FFFFu) >> 16);
    for (int side = 0; side < 2; ++side) {
      const size_t c = v.channels == 2 ? static_cast<size_t>(side) : 0;
      const int64_t a = v.values[i * static_cast<size_t>(v.channels) + c];
      const int64_t b = v.values[j * static_cast<size_t>(v.channels) + c];
      const int64_t s = a + ((b - a) * f >> 16);
      (side == 0 ? out.left : out.right)[static_cast<size_t>(n)] = s * (side == 0 ? gl : gr) >> 16;
    }
  }
  return out;
}

enum class Wave { kSquare, kTriangle, kSaw, kSine, kNoise };

struct ToneVoice {
  Wave wave = Wave::kSquare;
  double hz = 440, duty = 0.5, volume = 1, pan = 0, pitch = 1;
  int64_t attack = 0, decay = 0, release = 0;  // frames
  double sustain = 1;
  int64_t release_at = -1;  // frame, or -1: never
};

// The envelope at frame k, or -1 when the tone has ended.
inline int64_t Envelope(const ToneVoice& v, int64_t k) {
  const int64_t s = Fixed(v.sustain);
  const auto held = [&](int64_t at) -> int64_t {
    if (v.attack > 0 && at < v.attack) return 65'536 * (at + 1) / v.attack;
    const int64_t j = at - v.attack;
    if (v.decay > 0 && j < v.decay) return 65'536 - (65'536 - s) * (j + 1) / v.decay;
    return s;
  };
  if (v.release_at < 0 || k < v.release_at) return held(k);
  const int64_t j = k - v.release_at;
  if (j >= v.release) return -1;
  const int64_t level = v.release_at == 0 ? 0 : held(v.release_at - 1);
  return level - level * (j + 1) / v.release;
}

inline int64_t WaveValue(const ToneVoice& v, uint64_t step, int64_t n, std::vector<int16_t>& noise,
                         uint32_t& noise_state) {
  const auto p = static_cast<uint32_t>(static_cast<uint64_t>(n) * step);
  switch (v.wave) {
    case Wave::kSquare: return p < static_cast<uint64_t>(std::llround(v.duty * 4294967296.0)) ? 32'767 : -32'767;
    case Wave::kSaw: return int64_t{p >> 16} - 32'768;
    case Wave::kTriangle:
      return 2 * (p < 0x8000'0000u ? int64_t{p >> 15} : 65'535 - int64_t{(p - 0x8000'0000u) >> 15}) - 32'768;
    case Wave::kSine: return std::lround(32'767.0 * std::sin(2 * std::numbers::pi * p / 4294967296.0));
    case Wave::kNoise: {
      // The value changes at frame 0 and once more for each wrap of the
      // phase so far: the generator's (1 + wraps)th output.
      const uint64_t changes = 1 + (static_cast<uint64_t>(n) * step >> 32);
      while (noise.size() < changes) {
        uint32_t x = noise.empty() ? 2'463'534'242u : noise_state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noise_state = x;
        noise.push_back(static_cast<int16_t>(static_cast<uint16_t>(x >> 16)));
      }
      return noise[changes - 1];
    }
  }
  return 0;
}

inline Sides PlayTone(const ToneVoice& v, int64_t frames) {
  Sides out{std::vector<int64_t>(static_cast<size_t>(frames)), std::vector<int64_t>(static_cast<size_t>(frames))};
  const auto step = static_cast<uint64_t>(std::llround(v.hz * v.pitch * 4294967296.0 / kRate)) & 0xFFFF'FFFFu;
  int64_t gl = 0, gr = 0;
  Gains(v.volume, v.pan, gl, gr);
  std::vector<int16_t> noise;
  uint32_t noise_state = 0;
  for (int64_t n = 0; n < frames; ++n) {
    const int64_t e = Envelope(v, n);
    if (e < 0) break;
    const int64_t s = WaveValue(v, step, n, noise, noise_state) * e >> 16;
    out.left[static_cast<size_t>(n)] = s * gl >> 16;
    out.right[static_cast<size_t>(n)] = s * gr >> 16;
  }
  return out;
}

// The voices placed at their start frames, the speaker, the master volume
// and the clip: interleaved stereo frames.
struct Placed {
  int64_t start = 0;
  Sides sides;
};

inline std::vector<int16_t> Mix(std::span<const Placed> voices, std::span<const int32_t> speaker, int64_t frames,
                                double master = 1.0) {
  std::vector<int16_t> out;
  for (int64_t n = 0; n < frames; ++n) {
    for (int side = 0; side < 2; ++side) {
      int64_t sum = n < static_cast<int64_t>(speaker.size()) ? speaker[static_cast<size_t>(n)] : 0;
      for (const Placed& v : voices) {
        const int64_t k = n - v.start;
        const std::vector<int64_t>& values = side == 0 ? v.sides.left : v.sides.right;
        if (k >= 0 && k < static_cast<int64_t>(values.size())) sum += values[static_cast<size_t>(k)];
      }
      const int64_t scaled = sum * Fixed(std::clamp(master, 0.0, 16.0)) >> 16;
      out.push_back(static_cast<int16_t>(scaled < -32'768 ? -32'768 : scaled > 32'767 ? 32'767 : scaled));
    }
  }
  return out;
}

}  // namespace reference
