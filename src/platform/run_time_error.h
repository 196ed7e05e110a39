// The run-time error exit: a failed file or console operation stops the
// program at once, with one line on standard error and the error number as
// the exit code. Everything fatal goes through RunTimeError, so tests can
// catch it.
#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"

namespace platform {

// The run-time error number for a failed open, from errno.
[[nodiscard]] int OpenErrorNumber(int errno_value);

// Where the system does not tell the exit functions the program's exit
// status (glibc's on_exit does), ExitCodeAsked does: the code given to
// ExitProgram, or 0 when the program ends otherwise.
[[nodiscard]] int ExitCodeAsked();

}  // namespace platform
