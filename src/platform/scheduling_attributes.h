// The kernel's struct sched_attr (Linux), of which glibc has no declaration:
// what sched_getattr and sched_setattr read and write.
#pragma once

#include <cstdint>

namespace platform {

struct SchedulingAttributes {
  uint32_t size = sizeof(SchedulingAttributes);
  uint32_t sched_policy = 0;
  uint64_t sched_flags = 0;
  int32_t sched_nice = 0;
  uint32_t sched_priority = 0;
  uint64_t sched_runtime = 0;  // a normal thread's time slice, in ns
  uint64_t sched_deadline = 0;
  uint64_t sched_period = 0;
  uint32_t sched_util_min = 0;
  uint32_t sched_util_max = 0;
};

}  // namespace platform
