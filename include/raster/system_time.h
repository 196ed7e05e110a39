// The clock the stopwatch reads: the local time of day, as DOS's Get System
// Time delivers it. Tests put a clock of their own in its place.
#pragma once

#include <cstdint>

namespace timing {

struct SystemTime {
  int32_t hour = 0;        // 0 to 23
  int32_t minute = 0;      // 0 to 59
  int32_t second = 0;      // 0 to 59
  int32_t hundredths = 0;  // 0 to 99
};

// The local time of day from the system clock, in hundredths truncated.
[[nodiscard]] SystemTime ReadSystemClock();

using SystemTimeSource = SystemTime (*)();
// Makes SuperGetTime read source instead of the system clock (null for the
// system clock again); returns the previous source.
SystemTimeSource SetSystemTimeSource(SystemTimeSource source);

// The source SuperGetTime reads.
[[nodiscard]] SystemTime GetSystemTime();

}  // namespace timing
