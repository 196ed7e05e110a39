// Checked writes to standard output: text, fixed-point numbers and the end of
// a line. Each write goes straight to the file descriptor, unbuffered, so its
// outcome is known when it returns; a failed write stops the program with
// run-time error 101. A closed pipe is such a failure too: SIGPIPE is ignored
// from the first write on, so the write reports EPIPE instead of the signal
// ending the program without a report.
#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"

namespace platform {

// The fixed-point text of value with decimals digits after the point (0 to
// 18; other counts are taken as the nearest of these) and no minimum width:
// the last kept digit rounded half away from zero, no point when decimals is
// 0, at least one digit before the point, "-" before a negative value and no
// sign before any other, no blanks, no separators. An infinity is written
// "Inf" or "-Inf", a NaN "NaN".
[[nodiscard]] std::string FormatFixedPoint(long double value, int decimals);

}  // namespace platform
