// Time for programs: the BIOS's count of timer ticks since midnight, a
// monotonic millisecond clock, and a sleep, the last two through the
// program's one wait (so the display stays responsive and nothing spins).
#pragma once

#include <chrono>
#include <cstdint>

#include "registers.h"
#include "platform/services.h"

namespace platform {

// The BIOS timer: 1,193,182 / 65,536 = 18.2065 ticks a second, 1,573,040
// (1800B0h) ticks a day.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// BIOS time of day, interrupt 1Ah AH = 00h: CX:DX = ticks since local
// midnight, AL = 1 when midnight has passed since the last such call (the
// flag is then cleared), else 0.
void Int1A(Registers& regs);

// When the program started on the monotonic clock: Milliseconds' zero.
[[nodiscard]] std::chrono::steady_clock::time_point ProgramStart();

}  // namespace platform
