// The run-time error exit: a failed file or console operation stops the
// program at once, with one line on standard error and the error number as
// the exit code. Everything fatal goes through RunTimeError, so tests can
// catch it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Run-time error numbers, after the DOS error codes of the failed call.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;

// The run-time error number for a failed open, from errno.
[[nodiscard]] int OpenErrorNumber(int errno_value);

// Reports "PROGRAM: run-time error CODE: CAUSE" on standard error and exits
// with CODE.
[[noreturn]] void RunTimeError(int code, std::string_view cause);

// Ends the program with code through std::exit, as the run-time error exit
// and a lost display do. Where the system does not tell the exit functions
// the program's exit status (glibc's on_exit does), ExitCodeAsked does: the
// code given here, or 0 when the program ends otherwise.
[[noreturn]] void ExitProgram(int code);
[[nodiscard]] int ExitCodeAsked();

// The program's name, as reports and the window title show it.
void SetProgramName(std::string_view argv0);
[[nodiscard]] const std::string& ProgramName();

}  // namespace platform
