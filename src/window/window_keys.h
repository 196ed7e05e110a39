// What every window backend does the same way: the screenshot key's file and
// whether F11 and F12 are the window's keys (window.h).
#pragma once

#include <string>

namespace display {

// raster-YYYYMMDD-HHMMSS-mmm.png, local time.
[[nodiscard]] std::string ScreenshotName();

// Writes what video memory holds (the same pixels the snapshot setting
// writes) to a new ScreenshotName() in the current folder, and says on
// standard error under which name, or why it failed.
void SaveScreenshot();

// False once the program has kept F11 and F12 for itself.
[[nodiscard]] bool WindowKeysEnabled();

}  // namespace display
