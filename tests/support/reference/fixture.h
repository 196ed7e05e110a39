// The GoogleTest side of the reference: the one fixture that starts every
// drawing test from the unit's defaults, and a frame comparison as an
// assertion that names the pixels that differ.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <raster/core.h>
#include "reference/frame.h"
#include "reference/text.h"

namespace reference {

// The unit's defaults (graphics::ResetDefaults: the colours, the viewport,
// the text cursor and its colours, a cleared Buf) and the made-up font before
// every test, whatever an earlier test in the same process left behind.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics::ResetDefaults();
    LoadMadeUpFont();
  }
};

// actual equals expected; otherwise how many pixels differ and the first few.
inline ::testing::AssertionResult SameFrame(const graphics::tBuf& actual, const graphics::tBuf& expected) {
  const std::string differences = Differences(actual, expected, "the frame");
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences;
}

}  // namespace reference
