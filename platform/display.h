// What shows the emulated screen: a window where a display exists, or
// nothing at all (headless). The adapter opens one when mode 111h is set and
// closes it when text mode returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Display {
 public:
  virtual ~Display() = default;
  // Shows a 640 x 480 picture of 5:6:5 pixels, row-major.
  virtual void Show(const uint16_t* pixels) = 0;
  // Handles the window's events, waiting at most timeout_ms for the first.
  // Keys typed in the window go to the keyboard (console.h); closing the
  // window ends the input.
  virtual void HandleEvents(int timeout_ms) = 0;
  // True for a display a person can see and type into.
  [[nodiscard]] virtual bool Interactive() const = 0;
};

// Opens a window titled with the program's name, or returns null and says why.
using WindowFactory = std::unique_ptr<Display> (*)(const std::string& title, std::string& error);

// Makes windows possible; programs that link the window backend call this at
// start (see window.h). Without it every display is headless.
void RegisterWindowFactory(WindowFactory factory);

// The display that is open while mode 111h is set, or null in text mode.
[[nodiscard]] Display* CurrentDisplay();

// Chooses and opens the display for graphics mode, following RASTER_DISPLAY:
// "window" demands a window (a clear error and exit 1 when none opens),
// "headless" shows nothing, and unset or "auto" takes a window when one opens.
void OpenDisplay();
void CloseDisplay();

}  // namespace platform
