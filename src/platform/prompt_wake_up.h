// Asks the operating system to wake the calling thread promptly from the
// sleep that follows, even while every processor is busy. On Linux 6.12 and
// later it requests a short time slice for the thread, which gives the
// waking thread an early deadline, so that it preempts a busy thread instead
// of waiting for that thread's slice to run out; the thread's own slice comes
// back when the object goes. Elsewhere, and where the kernel refuses, it does
// nothing.
#pragma once

#include <cstdint>

namespace platform {

class PromptWakeUp {
 public:
  // The slice asked for, in nanoseconds: short against the default of about
  // 3 ms; the kernel's least is 0.1 ms.
  static constexpr uint64_t kPromptSliceNs = 200'000;

  PromptWakeUp();
  ~PromptWakeUp();
  PromptWakeUp(const PromptWakeUp&) = delete;
  PromptWakeUp& operator=(const PromptWakeUp&) = delete;

 private:
  // Unused where there is no slice to ask for (the browser build).
  [[maybe_unused]] uint64_t previous_slice_ns_ = 0;
  [[maybe_unused]] int32_t nice_ = 0;
  [[maybe_unused]] bool changed_ = false;
};

}  // namespace platform
