// Where the mix is heard: an audio device that asks for frames from a
// thread of its own. The "no device" output is a real one that asks for
// nothing, so the mix then advances only with the program's calls and its
// end, and the program runs silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sound {

// The device's buffer: 512 frames, 10.7 ms at 48 kHz, so that a call
// leaves the mixer within one 60 Hz frame.
inline constexpr int kDeviceFrames = 512;

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Fills out with the next frames, left and right interleaved; called from
  // the device's thread.
  virtual void Pull(int16_t* out, size_t frames) = 0;
};

class Output {
 public:
  // Stops asking: no Pull runs once the destructor has returned.
  virtual ~Output() = default;
  // A name for reports: the device's driver, or "none".
  [[nodiscard]] virtual const char* Name() const = 0;
};

// The system's audio device, started, pulling from source; the output that
// asks for nothing where none opens (with the reason on standard error when
// one was asked for by name).
[[nodiscard]] std::unique_ptr<Output> OpenOutput(FrameSource& source);
// The output that asks for nothing.
[[nodiscard]] std::unique_ptr<Output> OpenNoOutput();

}  // namespace sound
