// The policy every window shares: its keys, its screenshot and its pointer.
#include "window/window_policy.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "display/snapshot.h"
#include <raster/display.h>
#include "platform/adapter.h"
#include "platform/local_time.h"
#include "platform/mouse.h"
#include "platform/run_time_error.h"

namespace display {
namespace {

// Whether F11 and F12 are the window's keys (see window.h).
bool window_keys_enabled = true;

}  // namespace

namespace {

// The second-resolution stamp comes from strftime and the milliseconds are appended after it, so
// 42,000,000 nanoseconds ends the name in "-042". Two calls within the same millisecond with the
// same extension return the same name.
std::string name_of_now(const char* extension) {
  const platform::LocalTime now = platform::HostLocalTime();
  std::array<char, 64> name{};
  const size_t length = std::strftime(name.data(), name.size(), "raster-%Y%m%d-%H%M%S", &now.local);
  // strftime's count leaves out the terminating null, so this write starts on that null and
  // continues the string.
  std::snprintf(name.data() + length, name.size() - length, "-%03d.%s", static_cast<int>(now.nanoseconds / 1000000),
                extension);
  return name.data();
}

}  // namespace

std::string ScreenshotName() { return name_of_now("png"); }

std::string CaptureName() { return name_of_now("gif"); }

void SaveScreenshot() {
  const std::string name = ScreenshotName();
  const std::string& program = platform::ProgramName();
  std::string error;
  if (WritePng(name, platform::ScreenBytes(), error))
    std::fprintf(stderr, "%s: screenshot saved as %s\n", program.c_str(), name.c_str());
  else
    std::fprintf(stderr, "%s: screenshot failed: %s\n", program.c_str(), error.c_str());
}

bool WindowKeysEnabled() { return window_keys_enabled; }

// Alt+Enter is tested without window_keys_enabled, so it still toggles fullscreen after the
// program has taken F11 and F12; those two then fall through to kProgram.
WindowKey WindowKeyOf(uint8_t code, bool alt, bool plain, bool shift_only) {
  namespace scan = services::scan;  // the keypad's Enter has the same code
  if ((code == scan::kEnter && alt) || (window_keys_enabled && plain && code == scan::kF11)) return WindowKey::kFullscreen;
  if (window_keys_enabled && plain && code == scan::kF12) return WindowKey::kScreenshot;
  if (window_keys_enabled && shift_only && code == scan::kF12) return WindowKey::kCapture;
  return WindowKey::kProgram;
}

// In a window the emulated cursor's visibility alone decides; in fullscreen the mouse driver must
// also have been reset.
bool HostPointerShown(bool fullscreen) {
  return platform::MouseCursorShown() && !(fullscreen && !platform::MouseDriverReset());
}

}  // namespace display

namespace services {
using namespace display;

// One-way: nothing sets the flag back to true, so the keys stay with the program until the process
// ends.
void LeaveWindowKeysToProgram() { window_keys_enabled = false; }

}  // namespace services
