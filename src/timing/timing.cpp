#include <raster/timing.h>

#include "platform/console_output.h"
#include <raster/system_time.h>

namespace timing {

int32_t Time0 = 0;

int32_t SuperGetTime() {
  const SystemTime now = GetSystemTime();
  // Unsigned arithmetic, so that a clock delivering odd values cannot
  // overflow; in range the result is the same.
  const uint32_t stamp = static_cast<uint32_t>(now.hour) * 360'000u + static_cast<uint32_t>(now.minute) * 6'000u +
                         static_cast<uint32_t>(now.second) * 100u + static_cast<uint32_t>(now.hundredths);
  return static_cast<int32_t>(stamp);
}

void Time1() { Time0 = SuperGetTime(); }

void Time2() {
  // Wide enough that any Time0 left by a caller cannot overflow.
  int64_t elapsed = int64_t{SuperGetTime()} - Time0;
  if (elapsed < 0) elapsed += kHundredthsPerDay;
  Time0 = static_cast<int32_t>(elapsed);
}

void Time3() {
  platform::WriteStandardOutput("Program worked ");
  platform::WriteFixedPoint(static_cast<long double>(Time0) / 100.0L, 2);
  platform::WriteStandardOutput(" seconds");
  platform::WriteLineEnd();
}

}  // namespace timing
