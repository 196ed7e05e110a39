// The wall clock as the BIOS and DOS read it: the local date and time of day.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

struct LocalTime {
  std::tm local{};           // the broken-down local time, a leap second as second 60
  int64_t nanoseconds = 0;   // into that second
};

// The local time now, through the system's thread-safe conversion.
[[nodiscard]] LocalTime ReadLocalTime();

}  // namespace platform
