/*
 * Takes seconds and nanoseconds from a single clock reading, so both parts describe the same
 * instant.
 */
#include <time.h>

#include "platform/local_time.h"

namespace platform {

LocalTime ReadLocalTime() {
  timespec wall{};
  std::timespec_get(&wall, TIME_UTC);
  LocalTime now;
  const time_t seconds = wall.tv_sec;
  ::localtime_s(&now.local, &seconds);
  now.nanoseconds = wall.tv_nsec;
  return now;
}

}  // namespace platform
