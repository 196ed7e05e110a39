// The present calls of the differential check made for real: on the emulated
// adapter through the graphics unit, and on the reference of the presentation
// (reference/adapter.h). After every call the mode and the window position
// must agree, after InitGraph, ClearScreen and OutputToScreen the screen must
// be the reference's, and at the end it must be still. For a harness that
// links the whole graphics unit: the suite's in-process differential tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/differential.h"
#include <raster/graphics.h>
#include "platform/adapter.h"
#include "reference/adapter.h"
#include "reference/drawing.h"
#include "reference/frame.h"

namespace fuzz {

class AdapterPresents {
 public:
  // Presents wait for no retrace. The adapter keeps its state from earlier
  // inputs; the reference takes it as it is.
  void Start() {
    platform::SetRetraceTiming(platform::RetraceTiming::kImmediate);
    ref_.graphics_mode = platform::CurrentMode() == platform::VideoMode::kGraphics;
    ref_.window_position = platform::WindowPosition();
    ref_.screen = Screen();
  }

  void SetBank(int16_t bank) {
    graphics::SetBank(bank);
    ref_.SetBank(bank);
  }

  // InitGraph, CloseGraph, OutputToScreen or ClearScreen on both sides, the
  // frame and background colour coming from the drawing's reference; what
  // then differs on the screen, or "".
  std::string Present(Op op, const reference::Graphics& drawing) {
    if (op == Op::kCloseGraph) {
      graphics::CloseGraph();
      ref_.CloseGraph();
      return "";
    }
    if (op == Op::kInitGraph) {
      graphics::InitGraph();
      ref_.InitGraph();
    } else if (op == Op::kOutputToScreen) {
      graphics::OutputToScreen();
      ref_.OutputToScreen(drawing.buf);
    } else {
      graphics::ClearScreen();
      ref_.ClearScreen(drawing.bc);
    }
    return ScreenDifferences("the screen");
  }

  void StateDifferences(std::string& out) const {
    differential_detail::CheckValue(out, "graphics mode", platform::CurrentMode() == platform::VideoMode::kGraphics,
                                    ref_.graphics_mode);
    differential_detail::CheckValue(out, "window position", platform::WindowPosition(), ref_.window_position);
  }

  [[nodiscard]] std::string ScreenDifferences(std::string_view what) const {
    return reference::Differences(Screen(), ref_.screen, what);
  }

 private:
  static const graphics::tBuf& Screen() {
    static graphics::tBuf screen;
    std::memcpy(screen.data(), platform::ScreenBytes().data(), sizeof screen);
    return screen;
  }

  reference::Adapter ref_;
};

}  // namespace fuzz
