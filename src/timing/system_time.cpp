#include <raster/system_time.h>

#include "platform/local_time.h"
#include "platform/wait.h"

namespace timing {
namespace {

SystemTimeSource source = nullptr;

}  // namespace

SystemTime ReadSystemClock() {
  const platform::LocalTime now = platform::ReadLocalTime();
  const std::tm& local = now.local;
  // A leap second shows as second 60; the stamp keeps to the day's range.
  const int32_t second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return SystemTime{local.tm_hour, local.tm_min, second, static_cast<int32_t>(now.nanoseconds / 10'000'000)};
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
