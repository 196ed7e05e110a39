// The SDL2 window that shows the emulated screen where a display exists.
#pragma once

namespace display {

// Lets graphics mode open a window (see display.h for how one is chosen).
void EnableWindowDisplay();

}  // namespace display
