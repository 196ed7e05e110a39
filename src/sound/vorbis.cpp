// Ogg Vorbis through stb_vorbis (Debian's libstb-dev), compiled here whole.
// The decoder allocates only from an arena of ours, grown until its setup
// fits: its own error paths forget some of what they allocate, and an arena
// freed whole cannot leak. The comment header's lengths are checked first,
// which it trusts.
#include "sound/vorbis.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <stb_vorbis.h>

namespace sound {
namespace {

constexpr size_t kFirstArena = 256 * 1024;
constexpr size_t kLargestArena = 64 * 1024 * 1024;
// Values decoded at most: 128 MiB of sound, over an hour of stereo 48 kHz.
constexpr size_t kMostValues = 64 * 1024 * 1024;

int16_t to_16_bits(float value) {
  if (!(value > -1.0f)) return value < 0 ? -32'767 : 0;  // NaN is silence
  if (value >= 1.0f) return 32'767;
  return static_cast<int16_t>(std::lround(value * 32'767.0f));
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The packet the decoder reads as the comment header, as it reads it: the
// packet that begins the second page, continued on the pages after while
// its last segment is full (255 bytes); as far as the file goes.
std::vector<uint8_t> comment_packet(std::span<const std::byte> file) {
  const auto byte = [&](size_t at) { return std::to_integer<uint8_t>(file[at]); };
  std::vector<uint8_t> packet;
  size_t at = 0;
  for (int page = 0; at + 27 <= file.size(); ++page) {
    const size_t segments = byte(at + 26);
    size_t data = at + 27 + segments;
    if (data > file.size()) return packet;
    for (size_t s = 0; s < segments; ++s) {
      const size_t length = byte(at + 27 + s);
      if (page > 0) {
        // A file that ends inside the packet reads as the part that is there.
        for (size_t i = 0; i < length && data + i < file.size(); ++i) packet.push_back(byte(data + i));
        if (length < 255) return packet;
      }
      data += length;
    }
    at = data;
  }
  return packet;
}

// The comment header's lengths lie inside it. stb_vorbis trusts them (past
// the packet's end it reads bytes of FFh) and writes outside its memory for
// some that do not.
bool comments_fit(std::span<const std::byte> file) {
  const std::vector<uint8_t> c = comment_packet(file);
  if (c.size() < 7) return true;  // the decoder finds the stream cut short itself
  size_t at = 7;  // packet type 3 and "vorbis"
  const auto take = [&](size_t& value) {
    if (at + 4 > c.size()) return false;
    value = le32(c, at);
    at += 4;
    return true;
  };
  size_t length = 0;
  if (!take(length) || length > c.size() - at) return false;
  at += length;
  size_t count = 0;
  if (!take(count) || count > (c.size() - at) / 4) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!take(length) || length > c.size() - at) return false;
    at += length;
  }
  return true;
}

}  // namespace

services::SoundError DecodeVorbis(std::span<const std::byte> file, services::Sample& sample) {
  if (file.size() > INT_MAX) return services::SoundError::kUnsupported;
  if (!comments_fit(file)) return services::SoundError::kDamaged;
  // Room for every comment from the start: where the comments do not fit,
  // the decoder's clean-up reads the list it failed to allocate.
  std::vector<char> arena(kFirstArena + 4 * file.size());
  stb_vorbis* vorbis = nullptr;
  for (;;) {
    stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    int error = 0;
    vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(file.data()), static_cast<int>(file.size()),
                                    &error, &alloc);
    if (vorbis != nullptr) break;
    if (error != VORBIS_outofmem || arena.size() >= kLargestArena) return services::SoundError::kDamaged;
    // A setup that needs more than the largest arena is refused as damaged.
    arena.assign(arena.size() * 4, 0);
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  const int channels = info.channels;
  std::vector<int16_t> values;
  services::SoundError result = services::SoundError::kNone;
  if (channels < 1 || channels > 2) {
    result = services::SoundError::kUnsupported;
  } else if (info.sample_rate < 1 || info.sample_rate > 384'000) {
    result = services::SoundError::kDamaged;
  } else {
    // Floats converted here, clipped (a damaged stream decodes to any
    // value, NaN too): the decoder's own conversion to 16 bits overflows.
    float** outputs = nullptr;
    int frames = 0;
    while ((frames = stb_vorbis_get_frame_float(vorbis, nullptr, &outputs)) > 0) {
      for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) values.push_back(to_16_bits(outputs[c][f]));
      if (values.size() > kMostValues) {
        result = services::SoundError::kUnsupported;
        break;
      }
    }
    if (result == services::SoundError::kNone && values.empty()) result = services::SoundError::kEmpty;
  }
  stb_vorbis_close(vorbis);
  if (result != services::SoundError::kNone) return result;
  sample.rate = static_cast<int32_t>(info.sample_rate);
  sample.channels = channels;
  sample.frames = std::make_shared<const std::vector<int16_t>>(std::move(values));
  return result;
}

}  // namespace sound
