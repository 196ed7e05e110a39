// The timing unit: a stopwatch in hundredths of a second.
#pragma once

#include <cstdint>

namespace timing {

// The start stamp after Time1; the elapsed hundredths of a second after Time2.
extern int32_t Time0;

}  // namespace timing
