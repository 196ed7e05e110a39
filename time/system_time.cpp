#include "time/system_time.h"

#include <time.h>

#include "platform/wait.h"

namespace timing {
namespace {

SystemTimeSource source = nullptr;

}  // namespace

SystemTime ReadSystemClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // A leap second shows as second 60; the stamp keeps to the day's range.
  const int32_t second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return SystemTime{local.tm_hour, local.tm_min, second, static_cast<int32_t>(now.tv_nsec / 10'000'000)};
}

SystemTimeSource SetSystemTimeSource(SystemTimeSource new_source) {
  const SystemTimeSource previous = source;
  source = new_source;
  return previous;
}

// A program that loops on the clock keeps its display responsive: each read
// handles the display's events, without waiting.
SystemTime GetSystemTime() {
  platform::HandleEventsNow();
  return source != nullptr ? source() : ReadSystemClock();
}

}  // namespace timing
