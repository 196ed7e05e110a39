// The emulated VBE adapter. Video memory is held as 32-bit words so that the
// window, which programs write as an array of 32-bit words, is a plain view of
// it. The retrace bit is derived from the monotonic clock: each 1/60 s refresh
// begins with a retrace lasting 45 of its 525 scan lines, as on a 640 x 480
// VGA signal.
#include "platform/adapter.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/prompt_wake_up.h"
#include "platform/record.h"
#include "platform/wait.h"

namespace platform {
namespace {

constexpr std::chrono::nanoseconds kRefreshPeriod{1'000'000'000 / 60};
constexpr std::chrono::nanoseconds kRetraceLength{kRefreshPeriod * 45 / 525};
constexpr std::chrono::microseconds kRetracePollPause{50};
constexpr size_t kWindowWords = kWindowBytes / 4;
constexpr int kWindowPositions = static_cast<int>(kVideoMemoryBytes / kWindowBytes);

alignas(64) std::array<int32_t, kVideoMemoryBytes / 4> video_memory{};
VideoMode mode = VideoMode::kText;
int window_position = 0;
AdapterCounters counters;
AdapterObserver* observer = nullptr;
RetraceTiming retrace_timing = RetraceTiming::kRefresh;
const WaitClock::time_point clock_origin = MachineOrigin();

// Where the last status read saw the signal: refresh number * 2, plus 1 when
// past the retrace. A read that finds the same phase again waits, so a
// polling loop costs a few reads per refresh instead of a busy core.
int64_t last_phase = -1;
bool immediate_bit = false;

int64_t phase_at(WaitClock::time_point t) {
  const auto since = t - clock_origin;
  const int64_t refresh = since / kRefreshPeriod;
  const bool after_retrace = since - refresh * kRefreshPeriod >= kRetraceLength;
  return refresh * 2 + (after_retrace ? 1 : 0);
}

WaitClock::time_point phase_start(int64_t phase) {
  const int64_t refresh = phase / 2;
  return clock_origin + refresh * kRefreshPeriod + (phase % 2 == 1 ? kRetraceLength : WaitClock::duration{0});
}

void move_window(uint16_t position) {
  if (position >= kWindowPositions) return;
  window_position = position;
  ++counters.window_moves;
  if (observer != nullptr) observer->WindowMoved(window_position);
}

void set_mode(VideoMode new_mode) {
  if (new_mode == VideoMode::kGraphics) video_memory.fill(0);
  mode = new_mode;
  if (observer != nullptr) observer->ModeSet(mode);
}

void retrace_started(int64_t refresh) {
  ++counters.retraces;
  counters.last_retrace = refresh;
  if (observer != nullptr) observer->RetraceStarted(refresh);
}

uint16_t read_status() {
  if (retrace_timing == RetraceTiming::kImmediate) {
    immediate_bit = !immediate_bit;
    if (immediate_bit) retrace_started(counters.last_retrace + 1);
    return immediate_bit ? kRetraceBit : 0;
  }
  int64_t phase = phase_at(MachineNow(RecordKind::kRetrace));
  if (phase == last_phase) {
    // Between retraces the next change is far off: wait for it, asking to
    // be woken promptly, since a wake-up later than the retrace lasts
    // (1.43 ms) misses a whole refresh. During a retrace the bit stays set
    // for a while yet, so only pause briefly.
    const WaitClock::time_point next = phase_start(phase + 1);
    if (phase % 2 == 1) {
      const PromptWakeUp prompt;
      WaitUntil(next);
    } else {
      WaitUntil(std::min(next, MachineNow(RecordKind::kRetrace) + kRetracePollPause));
    }
    phase = phase_at(MachineNow(RecordKind::kRetrace));
  }
  const bool in_retrace = phase % 2 == 0;
  const bool started = in_retrace && phase != last_phase;
  last_phase = phase;
  if (started) retrace_started(phase / 2);
  return in_retrace ? kRetraceBit : 0;
}

}  // namespace

void Int10(Registers& regs) {
  if (regs.ax == kVbeSetMode && regs.bx == kVbeMode640x480x16) {
    set_mode(VideoMode::kGraphics);
  } else if (regs.ax == (kSetVideoMode | kTextMode80x25)) {
    set_mode(VideoMode::kText);
  } else if (regs.ax == kVbeWindowControl && regs.bx == 0) {
    move_window(regs.dx);
  }
}

uint16_t InPortW(uint16_t port) { return port == kStatusPort ? read_status() : 0; }

int32_t* VideoWindow() { return video_memory.data() + static_cast<size_t>(window_position) * kWindowWords; }

VideoMode CurrentMode() { return mode; }

int WindowPosition() { return window_position; }

std::span<const std::byte, kVideoMemoryBytes> VideoMemory() {
  return std::span<const std::byte, kVideoMemoryBytes>(reinterpret_cast<const std::byte*>(video_memory.data()),
                                                       kVideoMemoryBytes);
}

}  // namespace platform

namespace services {
using namespace platform;

std::span<const std::byte, graphics::kScreenBytes> ScreenBytes() {
  return VideoMemory().first<graphics::kScreenBytes>();
}

}  // namespace services

namespace platform {

AdapterCounters Counters() { return counters; }

AdapterObserver* SetAdapterObserver(AdapterObserver* new_observer) {
  AdapterObserver* const previous = observer;
  observer = new_observer;
  return previous;
}

}  // namespace platform

void services::SetRetraceTiming(RetraceTiming timing) { platform::retrace_timing = timing; }
