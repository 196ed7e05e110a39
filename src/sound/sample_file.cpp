// Sound files: the RIFF WAVE reader, and the dispatch between it and the
// Ogg Vorbis decoder by the file's first bytes.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string_view>

#include <raster/sound.h>
#include "sound/vorbis.h"

namespace services {
namespace {

constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int32_t kMaxRate = 384'000;

// Assembled by shifts, so host byte order and alignment do not matter. There is no bounds check
// here: the caller must have made sure of at + 4 bytes.
uint32_t le32(std::span<const std::byte> bytes, size_t at) {
  return uint32_t{std::to_integer<uint8_t>(bytes[at])} | uint32_t{std::to_integer<uint8_t>(bytes[at + 1])} << 8 |
         uint32_t{std::to_integer<uint8_t>(bytes[at + 2])} << 16 | uint32_t{std::to_integer<uint8_t>(bytes[at + 3])} << 24;
}
uint16_t le16(std::span<const std::byte> bytes, size_t at) {
  return static_cast<uint16_t>(std::to_integer<uint8_t>(bytes[at]) | std::to_integer<uint8_t>(bytes[at + 1]) << 8);
}
// Input too short to hold the tag is simply no match; tag itself must have at least four
// characters.
bool tag_is(std::span<const std::byte> bytes, size_t at, std::string_view tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag.data(), 4) == 0;
}

struct WavFormat {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

SoundError read_format(std::span<const std::byte> chunk, WavFormat& format) {
  if (chunk.size() < 16) return SoundError::kDamaged;
  uint16_t tag = le16(chunk, 0);
  // The extensible header names the real format in its sub-format's first two bytes.
  if (tag == kFormatExtensible) {
    // The sub-format's first two bytes sit at 24 and 25, hence 26.
    if (chunk.size() < 26) return SoundError::kDamaged;
    tag = le16(chunk, 24);
  }
  format = {le16(chunk, 2), le32(chunk, 4), le16(chunk, 14)};
  const uint32_t block = le16(chunk, 12);
  // Tested before the block size, so that an encoding this reader does not take is reported as
  // unsupported, not as damaged.
  if (tag != kFormatPcm || (format.bits != 8 && format.bits != 16) || format.channels < 1 || format.channels > 2)
    return SoundError::kUnsupported;
  // The block must be exactly one frame: 16-bit stereo gives 2 * 16 / 8 = 4 bytes.
  if (format.rate < 1 || format.rate > kMaxRate || block != uint32_t{format.channels} * format.bits / 8u)
    return SoundError::kDamaged;
  return SoundError::kNone;
}

// Walks the chunks until the first data chunk, which ends the search; unknown chunks are skipped.
// sample is written only on success.
SoundError decode_wav(std::span<const std::byte> file, Sample& sample) {
  WavFormat format;
  bool have_format = false;
  // Chunks follow the 12-byte RIFF header, each padded to an even size.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = le32(file, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas body
    // + size might where size_t has 32 bits.
    if (size > file.size() - body) return SoundError::kDamaged;
    const std::span<const std::byte> chunk = file.subspan(body, size);
    if (tag_is(file, at, "fmt ")) {
      if (const SoundError error = read_format(chunk, format); error != SoundError::kNone) return error;
      have_format = true;
    } else if (tag_is(file, at, "data")) {
      // Without a format, bytes_per_frame would be zero and the division below would fail.
      if (!have_format) return SoundError::kDamaged;
      const size_t bytes_per_frame = size_t{format.channels} * format.bits / 8;
      // Rounds down, dropping a partial last frame: 10 bytes of 16-bit stereo make 2 frames.
      const size_t frames = chunk.size() / bytes_per_frame;
      if (frames == 0) return SoundError::kEmpty;
      std::vector<int16_t> values(frames * format.channels);
      // 8-bit samples are unsigned around 128, so 0 becomes -32,768, 128 becomes 0 and 255 becomes
      // 32,512.
      for (size_t v = 0; v < values.size(); ++v)
        values[v] = format.bits == 8 ? static_cast<int16_t>((std::to_integer<int>(chunk[v]) - 128) * 256)
                                     : static_cast<int16_t>(le16(chunk, 2 * v));
      sample.rate = static_cast<int32_t>(format.rate);
      sample.channels = format.channels;
      sample.frames = std::make_shared<const std::vector<int16_t>>(std::move(values));
      return SoundError::kNone;
    }
    // A 5-byte chunk at 12 has its body at 20, so the next header is at 26.
    at = body + size + (size & 1);
  }
  // The chunks ran out without any data chunk.
  return SoundError::kDamaged;
}

}  // namespace

const char* SoundErrorText(SoundError error) {
  switch (error) {
    case SoundError::kNone: return "loaded";
    case SoundError::kCannotOpen: return "the file cannot be opened or read";
    case SoundError::kUnknownFormat: return "neither a WAV file nor Ogg Vorbis";
    case SoundError::kUnsupported: return "a sound format that is not supported";
    case SoundError::kDamaged: return "the file is damaged";
    case SoundError::kEmpty: return "the file holds no sound";
  }
  // Reached only by a value outside the cases above.
  return "unknown error";
}

// An empty or very short file matches no tag and so ends as kUnknownFormat, not kEmpty.
SoundError DecodeSample(std::span<const std::byte> file, Sample& sample) {
  if (tag_is(file, 0, "RIFF") && tag_is(file, 8, "WAVE")) return decode_wav(file, sample);
  if (tag_is(file, 0, "OggS")) return sound::DecodeVorbis(file, sample);
  return SoundError::kUnknownFormat;
}

SoundError LoadSample(const std::string& path, Sample& sample) {
  // Plain C reads: a stream's read of a folder throws instead of failing.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return SoundError::kCannotOpen;
  std::vector<std::byte> bytes;
  std::byte chunk[65'536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return SoundError::kCannotOpen;
  return DecodeSample(bytes, sample);
}

}  // namespace services
