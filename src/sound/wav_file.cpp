// The audio snapshot's WAV bytes.
#include "sound/wav_file.h"

namespace sound {
namespace {

// Writes the lowest byte first whatever the machine's own byte order: 48'000 (BB80h) goes out as
// 80 BB 00 00.
void put32(std::vector<std::byte>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::byte>(v >> shift & 0xFF));
}
void put16(std::vector<std::byte>& out, uint16_t v) {
  out.push_back(static_cast<std::byte>(v & 0xFF));
  out.push_back(static_cast<std::byte>(v >> 8));
}
void put_tag(std::vector<std::byte>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(tag[i]));
}

}  // namespace

std::vector<std::byte> WavFile(std::span<const int16_t> stereo, int32_t rate) {
  const auto data_bytes = static_cast<uint32_t>(stereo.size() * 2);
  std::vector<std::byte> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // Counts what follows this field: the 36 header bytes still to come and the data. One stereo
  // frame, 4 bytes, gives 40 in a file of 48.
  put32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 2);  // stereo
  put32(out, static_cast<uint32_t>(rate));
  put32(out, static_cast<uint32_t>(rate) * 4);  // bytes a second
  put16(out, 4);   // bytes a frame
  put16(out, 16);  // bits a value
  put_tag(out, "data");
  put32(out, data_bytes);
  // The cast keeps the bit pattern of a negative value: -2 becomes FFFEh and goes out as FE FF.
  for (const int16_t v : stereo) put16(out, static_cast<uint16_t>(v));
  return out;
}

}  // namespace sound
