// The audio snapshot's file: 16-bit stereo 48 kHz frames as a WAV file, put
// in place whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sound {

// A canonical 44-byte-header PCM WAV file of interleaved stereo frames.
[[nodiscard]] std::vector<std::byte> WavFile(std::span<const int16_t> stereo, int32_t rate);

// Writes bytes to path under a temporary name in the target's folder and
// renames it over the target. A symbolic link is followed to its final
// target. Only a regular file with one link, that may be written, or a new
// name is written; anything else is refused with nothing changed. False with
// error naming path on failure.
//
// FIXME: a minimal copy of the picture snapshot's rules (display/snapshot_*.cpp):
// it keeps neither the replaced file's owner and mode nor holds signals back
// while the temporary file exists; it belongs with the picture's code once
// that is shared.
[[nodiscard]] bool ReplaceFileWhole(const std::string& path, std::span<const std::byte> bytes, std::string& error);

}  // namespace sound
