// Reads the audio snapshot back: the 44-byte header that the sound layer
// writes, checked field by field, and the interleaved stereo values.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct SnapshotWav {
  bool ok = false;  // the header is the one expected: PCM, stereo, 48 kHz, 16-bit, sizes agree
  std::vector<int16_t> values;
  [[nodiscard]] size_t frames() const { return values.size() / 2; }
};

inline SnapshotWav ReadSnapshotWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SnapshotWav wav;
  if (b.size() < 44) return wav;
  const auto u32 = [&](size_t at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24; };
  const auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); };
  const uint32_t data = u32(40);
  wav.ok = std::memcmp(b.data(), "RIFF", 4) == 0 && u32(4) == 36 + data && std::memcmp(b.data() + 8, "WAVEfmt ", 8) == 0 &&
           u32(16) == 16 && u16(20) == 1 && u16(22) == 2 && u32(24) == 48'000 && u32(28) == 192'000 && u16(32) == 4 &&
           u16(34) == 16 && std::memcmp(b.data() + 36, "data", 4) == 0 && b.size() == 44 + size_t{data};
  for (size_t at = 44; at + 1 < b.size(); at += 2) wav.values.push_back(static_cast<int16_t>(u16(at)));
  return wav;
}
