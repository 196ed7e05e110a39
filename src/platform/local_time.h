// The wall clock as the BIOS and DOS read it: the local date and time of day.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

struct LocalTime {
  std::tm local{};           // the broken-down local time, a leap second as second 60
  int64_t nanoseconds = 0;   // into that second
};

// The local time now, as the machine has it: the system's, through its
// thread-safe conversion (HostLocalTime, record.h), or a record's.
[[nodiscard]] LocalTime ReadLocalTime();
// The system's local time now, whatever a record says: for the host's own
// uses (the names of screenshots), never the program's.
[[nodiscard]] LocalTime HostLocalTime();

}  // namespace platform
