// The audio snapshot's file: 16-bit stereo 48 kHz frames as a WAV file, which
// the sound layer puts in place whole or not at all (platform/replace_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sound {

// A canonical 44-byte-header PCM WAV file of interleaved stereo frames.
[[nodiscard]] std::vector<std::byte> WavFile(std::span<const int16_t> stereo, int32_t rate);

}  // namespace sound
