// The clock that PresentFrame paces other rates by, and the copy it presents
// with. The clock is the monotonic one, waited on through the program's one
// wait; tests put a scripted one in its place, so that frame times are
// exact.
#pragma once

#include <cstdint>

namespace graphics {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Nanoseconds since a fixed instant.
  [[nodiscard]] virtual int64_t Now() = 0;
  // Returns once Now() has reached time.
  virtual void WaitUntil(int64_t time) = 0;
};

// Makes clock the pace's clock (null: the monotonic one); returns the
// previous one, null for the monotonic one.
FrameClock* SetFrameClock(FrameClock* clock);

// Buf to the screen through the window, without the retrace wait.
void CopyBufToScreen();

}  // namespace graphics
