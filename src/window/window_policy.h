// The policy every window shares, whichever system draws it: which keys the
// window keeps for itself, its screenshot's file, and when the host's
// pointer shows; where the picture goes and how big the window opens are in
// window_geometry.h.
#pragma once

#include <cstdint>
#include <string>

namespace display {

// raster-YYYYMMDD-HHMMSS-mmm.png, local time.
[[nodiscard]] std::string ScreenshotName();
// raster-YYYYMMDD-HHMMSS-mmm.gif, local time: the capture key's file.
[[nodiscard]] std::string CaptureName();

// Writes what video memory holds (the same pixels the snapshot setting
// writes) to a new ScreenshotName() in the current folder, and says on
// standard error under which name, or why it failed.
void SaveScreenshot();

// False once the program has kept F11 and F12 for itself.
[[nodiscard]] bool WindowKeysEnabled();

enum class WindowKey : uint8_t { kProgram, kFullscreen, kScreenshot, kCapture };

// What the key with set-1 code does in a window: Alt+Enter (either Enter)
// toggles fullscreen, and so does F11, while F12 saves a screenshot, both
// when pressed without Shift, Ctrl or Alt (plain), and Shift+F12 without
// Ctrl or Alt (shift_only) starts or ends an animated capture
// (display.h's ToggleCapture), all unless the program keeps them
// (LeaveWindowKeysToProgram); every other key is the program's. The window's
// keys never reach the program, their release neither.
[[nodiscard]] WindowKey WindowKeyOf(uint8_t code, bool alt, bool plain, bool shift_only);

// Whether the host's pointer shows over the window: as the program's mouse
// driver wants it, except that a fullscreen window hides it until the
// program resets the driver.
[[nodiscard]] bool HostPointerShown(bool fullscreen);

}  // namespace display
