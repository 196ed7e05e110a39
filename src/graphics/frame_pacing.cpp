// Frame pacing: PresentFrame at the adapter's retrace, at another rate on
// the frame clock, or uncapped; the frames' times and drops, and the
// fixed-step count that follows them. Times are whole nanoseconds, an
// instant k / rate s rounded up, so that k frames at a rate make exactly k
// steps at the same rate.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

#include "graphics/frame_clock.h"
#include <raster/graphics.h>
#include <raster/settings.h>
#include "platform/adapter.h"
#include "platform/wait.h"

namespace graphics {
namespace {

constexpr int64_t kSecond = 1'000'000'000;  // nanoseconds

// ceil(k * 10^9 / rate) for k >= 0 and rate >= 1, without overflow.
[[nodiscard]] int64_t instant(int64_t k, int64_t rate) noexcept {
  return k / rate * kSecond + (k % rate * kSecond + rate - 1) / rate;
}
// floor(time * rate / 10^9), the instants k / rate s that time has reached.
[[nodiscard]] int64_t instants_passed(int64_t time, int64_t rate) noexcept {
  return time / kSecond * rate + time % kSecond * rate / kSecond;
}

class MonotonicClock final : public FrameClock {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(platform::WaitClock::now().time_since_epoch()).count();
  }
  void WaitUntil(int64_t time) override {
    const platform::WaitClock::time_point deadline{std::chrono::nanoseconds(time)};
    while (platform::WaitClock::now() < deadline) platform::WaitUntil(deadline);
  }
};

MonotonicClock monotonic_clock;
FrameClock* frame_clock = &monotonic_clock;

// RASTER_FRAME_RATE: 0 to kMaxFrameRate, or "uncapped".
[[nodiscard]] std::optional<int32_t> rate_asked() {
  const std::optional<std::string_view> value = services::Setting("RASTER_FRAME_RATE");
  if (!value) return std::nullopt;
  if (*value == "uncapped") return 0;
  int32_t rate = -1;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), rate);
  if (error != std::errc{} || end != value->data() + value->size() || rate < 0 || rate > kMaxFrameRate)
    return std::nullopt;
  return rate;
}

// The timing of a run of presents at one rate: FrameTime at its first
// present is base, and later presents add the time since that one, its
// refresh (at the adapter's rate) or its clock time being origin.
struct Pace {
  std::optional<int32_t> rate;  // unset until a call or the first present
  bool timing = false;          // the run has had its first present
  int64_t base = 0;
  int64_t origin = 0;
  int64_t slot = 0;  // the instant the last present was made for (another rate)
  int64_t frames = 0;
  int64_t last_frame = 0;  // nanoseconds between the last two presents
  int64_t time = 0;        // FrameTime
  int64_t dropped = 0;
};
Pace pace;

int32_t current_rate() {
  if (!pace.rate) pace.rate = rate_asked().value_or(kAdapterFrameRate);
  return *pace.rate;
}

// The run's time at a present at refresh or clock time now: the first
// present of a run starts it.
int64_t run_time(int64_t now, int64_t elapsed_since_origin) {
  if (!pace.timing) {
    pace.base = pace.time;
    pace.origin = now;
    return pace.time;
  }
  return pace.base + elapsed_since_origin;
}

// At the adapter's rate: after the retrace wait, the refreshes since the
// run's first present, the ones beyond the next after the last present's
// retrace dropped.
int64_t present_at_retrace() {
  Sync();
  CopyBufToScreen();
  const int64_t refresh = platform::Counters().last_retrace;
  if (pace.timing) pace.dropped += std::max<int64_t>(refresh - pace.slot - 1, 0);
  pace.slot = refresh;
  return run_time(refresh, instant(refresh - pace.origin, kAdapterFrameRate));
}

// At another rate: waits for the next instant after the last present's, or
// presents at once when it has passed, the instants passed since dropped.
int64_t present_on_clock(int64_t rate) {
  int64_t slot = instants_passed(frame_clock->Now(), rate);
  if (pace.timing) {
    const int64_t next = pace.slot + 1;
    if (slot < next) {
      frame_clock->WaitUntil(instant(next, rate));
      slot = next;
    }
    pace.dropped += slot - next;
  }
  CopyBufToScreen();
  pace.slot = slot;
  const int64_t now = frame_clock->Now();
  return run_time(now, now - pace.origin);
}

int64_t present_uncapped() {
  CopyBufToScreen();
  const int64_t now = frame_clock->Now();
  return run_time(now, now - pace.origin);
}

}  // namespace

FrameClock* SetFrameClock(FrameClock* clock) {
  FrameClock* const previous = frame_clock == &monotonic_clock ? nullptr : frame_clock;
  frame_clock = clock != nullptr ? clock : &monotonic_clock;
  return previous;
}

void SetFrameRate(int32_t rate) noexcept {
  pace.rate = std::clamp(rate, 0, kMaxFrameRate);
  pace.timing = false;
}

int32_t FrameRate() noexcept { return pace.rate.value_or(kAdapterFrameRate); }

void PresentFrame() {
  const int32_t rate = current_rate();
  const int64_t time = rate == kAdapterFrameRate ? present_at_retrace()
                       : rate > 0                 ? present_on_clock(rate)
                                                  : present_uncapped();
  pace.last_frame = pace.timing ? std::max<int64_t>(time - pace.time, 0) : 0;
  pace.time = std::max(time, pace.time);
  pace.timing = true;
  ++pace.frames;
}

int64_t FrameCount() noexcept { return pace.frames; }

double FrameMilliseconds() noexcept { return static_cast<double>(pace.last_frame) / 1e6; }

int64_t FrameTime() noexcept { return pace.time; }

int64_t FramesDropped() noexcept { return pace.dropped; }

int32_t FixedSteps(tFixedStep& loop) noexcept {
  if (loop.StepsPerSecond < 1) return 0;
  const int64_t passed = instants_passed(pace.time, loop.StepsPerSecond);
  if (loop.Stepped < 0) loop.Stepped = passed - 1;
  const int64_t due = std::max<int64_t>(passed - loop.Stepped, 0);
  loop.Stepped = std::max(loop.Stepped, passed);
  return static_cast<int32_t>(std::min<int64_t>(due, std::max(loop.MaxSteps, 0)));
}

}  // namespace graphics
