// How many names a file has, which the audio snapshot's file rules ask
// before replacing one (wav_file.cpp); the system's own way in posix/ and
// win32/.
#pragma once

#include <cstdint>
#include <filesystem>

namespace sound {

// The file's hard links, or 1 where they cannot be told.
[[nodiscard]] uintmax_t HardLinks(const std::filesystem::path& file);

}  // namespace sound
