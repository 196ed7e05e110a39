// The retrace wait's request to be woken promptly: a short time slice while
// the object lives, and afterwards the thread's own slice and nice value, so
// that nothing of the program's scheduling is left changed.
#include "platform/prompt_wake_up.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/scheduling_attributes.h"

namespace {

using platform::SchedulingAttributes;

SchedulingAttributes this_thread() {
  SchedulingAttributes attributes;
  EXPECT_EQ(syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0), 0);
  return attributes;
}

void set_slice(uint64_t slice_ns) {
  SchedulingAttributes attributes = this_thread();
  attributes.sched_flags = 0;
  attributes.sched_runtime = slice_ns;
  ASSERT_EQ(syscall(SYS_sched_setattr, 0, &attributes, 0), 0);
}

constexpr uint64_t kPrompt = platform::PromptWakeUp::kPromptSliceNs;

TEST(PromptWakeUp, AsksForAShortSliceAndGivesTheThreadItsOwnBack) {
  if (this_thread().sched_runtime == 0) GTEST_SKIP() << "this kernel keeps no slice per thread";
  // Each case runs in a process of its own, so the thread's scheduling may
  // be changed here: a nice value and a slice of the program's own.
  ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 3), 0);
  set_slice(4'000'000);
  {
    const platform::PromptWakeUp prompt;
    EXPECT_EQ(this_thread().sched_runtime, kPrompt);
    EXPECT_EQ(this_thread().sched_nice, 3);
  }
  EXPECT_EQ(this_thread().sched_runtime, 4'000'000u);
  EXPECT_EQ(this_thread().sched_nice, 3);
}

TEST(PromptWakeUp, LeavesASliceAsShortAlone) {
  if (this_thread().sched_runtime == 0) GTEST_SKIP() << "this kernel keeps no slice per thread";
  set_slice(kPrompt / 2);
  {
    const platform::PromptWakeUp prompt;
    EXPECT_EQ(this_thread().sched_runtime, kPrompt / 2);
  }
  EXPECT_EQ(this_thread().sched_runtime, kPrompt / 2);
}

}  // namespace
#endif
