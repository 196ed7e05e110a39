// A plain reference of the presentation: what the emulated adapter's screen
// holds, its mode and its window position after each call of the unit that
// talks to it. The drawing's reference (drawing.h) gives the frame and the
// background colour that a present shows.
#pragma once

#include <cstdint>

#include <raster/core.h>
#include "reference/frame.h"

namespace reference {

class Adapter {
 public:
  graphics::tBuf screen{};
  bool graphics_mode = false;
  int window_position = 0;

  // Graphics mode clears video memory.
  void InitGraph() {
    FillFrame(0, screen);
    graphics_mode = true;
  }
  void CloseGraph() { graphics_mode = false; }
  // Positions 0 to 15 hold the 1 MB of video memory; others are ignored.
  void SetBank(int16_t bank) {
    if (bank >= 0 && bank < 16) window_position = bank;
  }
  // Both walk the window over the ten positions the screen spans, 0 to 9.
  void OutputToScreen(const graphics::tBuf& buf) {
    screen = buf;
    window_position = 9;
  }
  void ClearScreen(graphics::tColor bc) {
    FillFrame(bc, screen);
    window_position = 9;
  }
};

}  // namespace reference
