#include "platform/bios_clock.h"

#include <algorithm>
#include <chrono>

#include "platform/local_time.h"
#include "platform/record.h"
#include "platform/wait.h"

namespace platform {
namespace {

const WaitClock::time_point program_start = MachineOrigin();
// The local day of the last Int1A read, to raise the midnight flag.
int last_day = -1;
int last_year = -1;

}  // namespace

void Int1A(Registers& regs) {
  if ((regs.ax >> 8) != 0x00) return;
  const LocalTime now = ReadLocalTime();
  const std::tm& local = now.local;
  const int64_t seconds = int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + (local.tm_sec > 59 ? 59 : local.tm_sec);
  // ticks = (seconds + nanoseconds / 10^9) * 1,193,182 / 65,536, exactly, in
  // parts that fit 64 bits: a day's nanoseconds times the rate would not.
  constexpr int64_t kRate = 1'193'182;
  constexpr int64_t kNano = 1'000'000'000;
  const int64_t whole = seconds * kRate;
  const int64_t exact = whole / 65'536 + ((whole % 65'536) * kNano + now.nanoseconds * kRate) / (65'536 * kNano);
  // The BIOS's count starts again at 1800B0h, a little before the day ends.
  const auto ticks = static_cast<uint32_t>(std::min<int64_t>(exact, kTicksPerDay - 1));
  const bool midnight = last_day >= 0 && (local.tm_yday != last_day || local.tm_year != last_year);
  last_day = local.tm_yday;
  last_year = local.tm_year;
  regs.cx = static_cast<uint16_t>(ticks >> 16);
  regs.dx = static_cast<uint16_t>(ticks & 0xFFFF);
  regs.ax = midnight ? 1 : 0;
}

WaitClock::time_point ProgramStart() { return program_start; }

}  // namespace platform

namespace services {
using namespace platform;

int64_t Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(MachineNow(RecordKind::kMilliseconds) - program_start).count();
}

void Delay(int32_t ms) {
  if (ms <= 0) {
    HandleEventsNow();
    return;
  }
  WaitUntil(MachineNow(RecordKind::kWait) + std::chrono::milliseconds(ms));
}

}  // namespace services
