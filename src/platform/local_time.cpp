/*
 * Splits one reading of the system clock into local calendar fields and nanoseconds.
 */
#include <time.h>

#include <chrono>

#include "platform/local_time.h"

namespace platform {

LocalTime HostLocalTime() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // Rounding down keeps the remainder from being negative: 2.75 s gives second 2 and 750000000 ns.
  const auto whole = std::chrono::floor<std::chrono::seconds>(since_epoch);
  LocalTime now;
  const auto seconds = static_cast<time_t>(whole.count());
#if defined(_WIN32)
  ::localtime_s(&now.local, &seconds);
#else
  ::localtime_r(&seconds, &now.local);
#endif
  now.nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - whole).count();
  return now;
}

}  // namespace platform
