// The file of the running program, as the system knows it.
#pragma once

#include <filesystem>

namespace platform {

// The program's own file, in full; empty where the system cannot say (the
// browser).
[[nodiscard]] std::filesystem::path ProgramFile();

}  // namespace platform
