// The running program's file on POSIX systems: Linux names it as the link
// /proc/self/exe.
#include "platform/program_file.h"

#include <system_error>

namespace platform {

std::filesystem::path ProgramFile() {
  std::error_code error;
  std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : file;
}

}  // namespace platform
