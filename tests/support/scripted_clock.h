// A stand-in for the system clock: the stopwatch reads the stamps queued here
// (hundredths since midnight), one per reading, and 0 once they run out.
#pragma once

#include <cstdint>
#include <deque>

#include <raster/system_time.h>

namespace scripted_clock {

inline std::deque<int32_t> stamps;
inline int reads = 0;

[[nodiscard]] inline timing::SystemTime Read() {
  ++reads;
  const int32_t stamp = stamps.empty() ? 0 : stamps.front();
  if (!stamps.empty()) stamps.pop_front();
  return {stamp / 360'000, stamp / 6'000 % 60, stamp / 100 % 60, stamp % 100};
}

// Empties the script, counts readings from 0 and makes it the stopwatch's clock.
inline void Install() {
  stamps.clear();
  reads = 0;
  timing::SetSystemTimeSource(Read);
}

}  // namespace scripted_clock
