// Shared by the tests of the bars, ellipses, text at any pixel and images: a
// frame that shows every pixel a call changes, and the reference of the whole
// unit (reference/drawing.h) put in the library's state, so that a test makes
// the same call on both and compares the frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/fixture.h"
#include "reference/frame.h"

namespace shapes_test {

inline constexpr graphics::tColor kUntouched = 0x1234;  // what Buf holds before each call

class ShapesTest : public reference::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    reference::FillFrame(kUntouched);
    graphics::CC = 0xF81F;
    graphics::ColorText = 0x07E0;
  }

  // The reference in the library's state now: its frame, colours and viewport.
  reference::Graphics& Reference() {
    expected_->buf = graphics::Buf;
    expected_->cc = graphics::CC;
    expected_->color_text = graphics::ColorText;
    expected_->left = graphics::XLeft;
    expected_->top = graphics::YTop;
    expected_->right = graphics::XRight;
    expected_->bottom = graphics::YBottom;
    return *expected_;
  }

  // Buf equals the reference's frame.
  [[nodiscard]] ::testing::AssertionResult AsReference() const {
    return reference::SameFrame(graphics::Buf, expected_->buf);
  }

 private:
  std::unique_ptr<reference::Graphics> expected_ = std::make_unique<reference::Graphics>();
};

// "Name(a, b, ...)" for a failure message.
template <typename... Args>
std::string Call(const char* name, const Args&... args) {
  std::ostringstream out;
  out << name << "(";
  const char* separator = "";
  ((out << separator << args, separator = ", "), ...);
  out << ")";
  return out.str();
}

}  // namespace shapes_test
