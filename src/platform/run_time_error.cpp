#include "platform/run_time_error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/standard_streams.h"
#include "platform/terminal_mode.h"

namespace platform {
namespace {

// Lives until the very end of the program: what the display says as the
// program exits (a capture written then) names it after the static
// objects are gone.
std::string& program_name = *new std::string("program");
int exit_code_asked = 0;

#if defined(_WIN32)
// Windows takes either slash, and a drive's letter before a name; reports
// name the program as on other systems, without .exe.
constexpr std::string_view kFolderSeparators = "/\\:";
constexpr std::string_view kProgramSuffix = ".exe";
#else
constexpr std::string_view kFolderSeparators = "/";
constexpr std::string_view kProgramSuffix = "";
#endif

// True when name ends in suffix, in any case.
bool ends_with_in_any_case(std::string_view name, std::string_view suffix) {
  if (suffix.empty() || name.size() <= suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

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

}  // namespace platform

namespace services {
using namespace platform;

void RunTimeError(int code, std::string_view cause) {
  // A report to a closed pipe fails quietly: the exit code still tells the
  // error, where SIGPIPE would end the program with a code of its own.
  IgnoreBrokenPipe();
  // A terminal showing the screen shows the report once it is the shell's again.
  GiveBackTerminalScreen();
  std::fprintf(stderr, "%s: run-time error %d: %.*s\n", program_name.c_str(), code, static_cast<int>(cause.size()),
               cause.data());
  std::fflush(stderr);
  ExitProgram(code);
}

void ExitProgram(int code) {
  exit_code_asked = code;
  std::exit(code);
}

}  // namespace services

namespace platform {

int ExitCodeAsked() { return exit_code_asked; }

}  // namespace platform

namespace services {

void SetProgramName(std::string_view argv0) {
  const size_t slash = argv0.find_last_of(kFolderSeparators);
  std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  if (ends_with_in_any_case(name, kProgramSuffix)) name.remove_suffix(kProgramSuffix.size());
  program_name = std::string(name);
  if (program_name.empty()) program_name = "program";
}

const std::string& ProgramName() { return program_name; }

}  // namespace services
