// The style of the death tests that need a child started afresh.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Death tests re-execute the test program for their child (GoogleTest's
// threadsafe style), so that the child starts with one thread and fresh
// globals. A run that sets GTEST_DEATH_TEST_STYLE keeps the style it chose:
// under qemu-user with no binfmt handler a program cannot start itself
// again, and the cross build's tests there fork where they stand ("fast").
inline void UseReexecutingDeathTests() {
  if (std::getenv("GTEST_DEATH_TEST_STYLE") == nullptr) GTEST_FLAG_SET(death_test_style, "threadsafe");
}
