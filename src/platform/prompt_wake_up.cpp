#include "platform/prompt_wake_up.h"

#include "platform/scheduling_attributes.h"

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(__linux__) && defined(SYS_sched_setattr) && defined(SYS_sched_getattr)
namespace {

constexpr uint32_t kNormalPolicy = 0;  // SCHED_OTHER

// Cleared after the first refusal, so that a wait does not keep asking.
bool slices_can_change = true;

bool write_slice(int32_t nice, uint64_t slice_ns) {
  SchedulingAttributes attributes;
  attributes.sched_policy = kNormalPolicy;
  attributes.sched_nice = nice;
  attributes.sched_runtime = slice_ns;
  return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}

}  // namespace

PromptWakeUp::PromptWakeUp() {
  SchedulingAttributes attributes;
  // A kernel that reports no slice has none to change (before 6.12); a
  // thread under another policy is left as its program set it.
  if (!slices_can_change || syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0 ||
      attributes.sched_policy != kNormalPolicy || attributes.sched_runtime <= kPromptSliceNs) {
    return;
  }
  nice_ = attributes.sched_nice;
  previous_slice_ns_ = attributes.sched_runtime;
  changed_ = write_slice(nice_, kPromptSliceNs);
  if (!changed_) slices_can_change = false;
}

PromptWakeUp::~PromptWakeUp() {
  if (changed_) static_cast<void>(write_slice(nice_, previous_slice_ns_));
}
#else
PromptWakeUp::PromptWakeUp() = default;
PromptWakeUp::~PromptWakeUp() = default;
#endif

}  // namespace platform
