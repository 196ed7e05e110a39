#include "platform/run_time_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/standard_streams.h"

namespace platform {
namespace {

std::string program_name = "program";

}  // namespace

int OpenErrorNumber(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    default:
      return kDiskReadError;
  }
}

void RunTimeError(int code, std::string_view cause) {
  // A report to a closed pipe fails quietly: the exit code still tells the
  // error, where SIGPIPE would end the program with a code of its own.
  IgnoreBrokenPipe();
  std::fprintf(stderr, "%s: run-time error %d: %.*s\n", program_name.c_str(), code, static_cast<int>(cause.size()),
               cause.data());
  std::fflush(stderr);
  std::exit(code);
}

void SetProgramName(std::string_view argv0) {
  const size_t slash = argv0.find_last_of('/');
  program_name = std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
  if (program_name.empty()) program_name = "program";
}

const std::string& ProgramName() { return program_name; }

}  // namespace platform
