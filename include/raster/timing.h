// The timing unit: a stopwatch in hundredths of a second, read from the local
// time of day. Time1 starts it, Time2 stops it, Time0 then holds the elapsed
// hundredths, and Time3 prints them.
#pragma once

#include <cstdint>

namespace timing {

inline constexpr int32_t kHundredthsPerDay = 8'640'000;

// The start stamp after Time1; the elapsed hundredths of a second after Time2;
// 0 when the program starts.
extern int32_t Time0;

// The local time of day as a stamp: hour * 360,000 + minute * 6,000 +
// second * 100 + hundredths, from 0 (midnight) to 8,639,999 (23:59:59.99).
// One read of the clock (see system_time.h).
[[nodiscard]] int32_t SuperGetTime();

// Starts the stopwatch: Time0 := SuperGetTime().
void Time1();

// Stops it: Time0 := SuperGetTime() - Time0, plus one day if that is negative
// (the interval crossed midnight). The correction is made once, so intervals
// of a day or more count modulo a day.
void Time2();

// Writes "Program worked " + Time0 / 100 with two decimals + " seconds" and
// the end of the line to standard output. A failed write stops the program
// with run-time error 101 at that step; the later steps are not performed.
void Time3();

}  // namespace timing
