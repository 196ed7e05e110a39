// The emulated VBE adapter. Video memory is held as 32-bit words so that the
// window, which programs write as an array of 32-bit words, is a plain view of
// it. The retrace bit is derived from the monotonic clock: each 1/60 s refresh
// begins with a retrace lasting 45 of its 525 scan lines, as on a 640 x 480
// VGA signal.
#include "platform/adapter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/display.h"
#include "platform/snapshot.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::nanoseconds kRefreshPeriod{1'000'000'000 / 60};
constexpr std::chrono::nanoseconds kRetraceLength{kRefreshPeriod * 45 / 525};
constexpr std::chrono::microseconds kRetracePollPause{50};
constexpr size_t kWindowWords = kWindowBytes / 4;
constexpr int kWindowPositions = static_cast<int>(kVideoMemoryBytes / kWindowBytes);

alignas(64) std::array<int32_t, kVideoMemoryBytes / 4> video_memory{};
VideoMode mode = VideoMode::kText;
int window_position = 0;
AdapterCounters counters;
WindowMoveObserver window_move_observer = nullptr;
RetraceTiming retrace_timing = RetraceTiming::kRefresh;
const Clock::time_point clock_origin = Clock::now();

// Where the last status read saw the signal: refresh number * 2, plus 1 when
// past the retrace. A read that finds the same phase again waits, so a
// polling loop costs a few reads per refresh instead of a busy core.
int64_t last_phase = -1;
bool immediate_bit = false;

int64_t PhaseAt(Clock::time_point t) {
  const auto since = t - clock_origin;
  const int64_t refresh = since / kRefreshPeriod;
  const bool after_retrace = since - refresh * kRefreshPeriod >= kRetraceLength;
  return refresh * 2 + (after_retrace ? 1 : 0);
}

Clock::time_point PhaseStart(int64_t phase) {
  const int64_t refresh = phase / 2;
  return clock_origin + refresh * kRefreshPeriod + (phase % 2 == 1 ? kRetraceLength : Clock::duration{0});
}

void MoveWindow(uint16_t position) {
  if (position >= kWindowPositions) return;
  window_position = position;
  ++counters.window_moves;
  if (window_move_observer != nullptr) window_move_observer(window_position);
}

// The window moves and retraces seen when the display last took the picture.
uint64_t shown_moves = ~uint64_t{0};
uint64_t shown_retraces = ~uint64_t{0};

void ShowScreen() {
  Display* display = CurrentDisplay();
  if (mode != VideoMode::kGraphics || display == nullptr) return;
  shown_moves = counters.window_moves;
  shown_retraces = counters.retraces;
  static std::array<uint16_t, kScreenPixels> pixels;
  CopyScreen(pixels);
  display->Show(pixels.data());
}

// A retrace has begun: the display shows the new picture, and a program that
// presents frame after frame keeps its window responsive.
void RetraceStarted(int64_t refresh) {
  ++counters.retraces;
  counters.last_retrace = refresh;
  ShowScreen();
  if (Display* display = CurrentDisplay(); display != nullptr && mode == VideoMode::kGraphics) display->HandleEvents(0);
}

bool atexit_registered = false;

// A program that stops while graphics mode is set still leaves its picture
// behind in the snapshot, and its window is closed.
void ShutDownAtExit() {
  if (mode != VideoMode::kGraphics) return;
  SnapshotScreenIfAsked();
  CloseDisplay();
}

void SetGraphicsMode() {
  video_memory.fill(0);
  mode = VideoMode::kGraphics;
  if (!atexit_registered) {
    atexit_registered = true;
    std::atexit(ShutDownAtExit);
  }
  CloseDisplay();
  OpenDisplay();
  ShowScreen();
}

void SetTextMode() {
  if (mode == VideoMode::kGraphics) SnapshotScreenIfAsked();
  mode = VideoMode::kText;
  CloseDisplay();
}

uint16_t ReadStatus() {
  bool in_retrace;
  if (retrace_timing == RetraceTiming::kImmediate) {
    immediate_bit = !immediate_bit;
    in_retrace = immediate_bit;
    if (in_retrace) RetraceStarted(counters.last_retrace + 1);
    return in_retrace ? kRetraceBit : 0;
  }
  int64_t phase = PhaseAt(Clock::now());
  if (phase == last_phase) {
    // Between retraces the next change is far off: sleep until it. During a
    // retrace the bit stays set for a while yet, so only pause briefly.
    if (phase % 2 == 1)
      std::this_thread::sleep_until(PhaseStart(phase + 1));
    else
      std::this_thread::sleep_for(std::min<Clock::duration>(kRetracePollPause, PhaseStart(phase + 1) - Clock::now()));
    phase = PhaseAt(Clock::now());
  }
  in_retrace = phase % 2 == 0;
  if (in_retrace && phase != last_phase) RetraceStarted(phase / 2);
  last_phase = phase;
  return in_retrace ? kRetraceBit : 0;
}

}  // namespace

void Int10(Registers& regs) {
  if (regs.ax == kVbeSetMode && regs.bx == kVbeMode640x480x16) {
    ++counters.mode_sets;
    SetGraphicsMode();
  } else if (regs.ax == (kSetVideoMode | kTextMode80x25)) {
    ++counters.mode_sets;
    SetTextMode();
  } else if (regs.ax == kVbeWindowControl && regs.bx == 0) {
    MoveWindow(regs.dx);
  }
}

uint16_t InPortW(uint16_t port) { return port == kStatusPort ? ReadStatus() : 0; }

int32_t* VideoWindow() { return video_memory.data() + static_cast<size_t>(window_position) * kWindowWords; }

VideoMode CurrentMode() { return mode; }

int WindowPosition() { return window_position; }

void CopyScreen(std::span<uint16_t, kScreenPixels> pixels) {
  std::memcpy(pixels.data(), video_memory.data(), kScreenBytes);
}

std::span<const std::byte, kVideoMemoryBytes> VideoMemory() {
  return std::span<const std::byte, kVideoMemoryBytes>(reinterpret_cast<const std::byte*>(video_memory.data()),
                                                       kVideoMemoryBytes);
}

AdapterCounters Counters() { return counters; }

void RefreshDisplay() {
  if (counters.window_moves != shown_moves || counters.retraces != shown_retraces) ShowScreen();
}

void SetWindowMoveObserver(WindowMoveObserver observer) { window_move_observer = observer; }

void SetRetraceTiming(RetraceTiming timing) { retrace_timing = timing; }

}  // namespace platform
