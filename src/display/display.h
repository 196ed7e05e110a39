// The display layer: what shows the emulated screen. It watches the emulated
// adapter (platform/adapter.h) as its observer:
// - when mode 111h is set it opens a display, a window where one can be
//   opened, else the terminal, else headless, as RASTER_DISPLAY asks
//   ("window" demands a window, a clear error and exit 1 when none opens;
//   "terminal" demands the terminal the same way; "headless" shows nothing;
//   unset, empty or "auto" takes a window when one opens, else the terminal
//   when standard output is one and TERM names one other than "dumb");
// - while graphics mode lasts, it shows video memory whenever the adapter's
//   window has moved since the last picture, at the program's next wait or
//   retrace, and handles the display's events during every wait;
// - when text mode returns, or the program exits in graphics mode, it writes
//   the snapshot RASTER_SNAPSHOT asks for (snapshot.h) and closes the display;
//   a snapshot that could not be written makes a program that would have
//   ended with 0 end with run-time error number 101 (write failed) instead;
//   so does a snapshot asked for of a program that ended with 0 but never set
//   graphics mode, with "snapshot: none written: ..." on standard error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <raster/screen.h>
#include "platform/wait.h"

namespace display {

// A display backend: headless, the SDL2 window, and whatever else can show
// 640 x 480 pixels. Its events come through HandleEvents, which the program's
// one wait calls (platform/wait.h); what the user types goes to the input
// queue (platform/input_queue.h).
class Display : public platform::EventSource {
 public:
  // Shows the screen: 5:6:5 pixels, row-major, each pixel's low byte first,
  // as video memory holds them.
  virtual void Show(std::span<const std::byte, graphics::kScreenBytes> screen) = 0;
};

// The display that shows nothing: every call returns at once, and it has no
// events, so a wait sleeps in one go.
[[nodiscard]] std::unique_ptr<Display> OpenHeadless();

// The screen shown in the terminal that standard output writes to (see
// terminal_picture.h for the picture), or null and why not. While it is
// open, the terminal's input (where standard input is that terminal) is
// its own: keys go to the input queue, mouse reports to the mouse driver.
[[nodiscard]] std::unique_ptr<Display> OpenTerminal(std::string& error);
// The frames that terminal displays have begun to send since the program
// started (a frame skipped while the one before it was still going, and one
// that changed nothing, are not counted): what the frame rate is measured by.
[[nodiscard]] uint64_t TerminalFramesSent();

// Opens a window titled with the program's name, or returns null and says why.
using WindowFactory = std::unique_ptr<Display> (*)(const std::string& title, std::string& error);

// Makes windows possible; programs that link the window backend call
// EnableWindowDisplay (window.h), which registers it. Without one every
// display is headless.
void RegisterWindowFactory(WindowFactory factory);

// Puts the display layer in charge of showing the adapter: it becomes the
// adapter's observer and the wait's event source. InitGraph calls it; only
// the first call does anything.
void ConnectToAdapter();

// The exit code of a program whose window cannot be opened when
// RASTER_DISPLAY=window demands one, or whose display is lost while it runs.
constexpr int kDisplayFailure = 1;

// For a backend whose connection to its display broke: ends the program at
// once with "PROGRAM: the display was lost: REASON" on standard error and
// exit code kDisplayFailure, the snapshot written and the terminal restored
// as at any exit. The backend is let go of without being destroyed, so
// nothing calls into the broken connection again.
[[noreturn]] void DisplayLost(std::string_view reason);

// For another file that the program leaves at its end (the audio snapshot):
// one that could not be written makes a program that would have ended with 0
// end with 101, as a failed picture snapshot does. Call it from an exit
// function registered once the program runs, so that it runs before the
// display layer's.
void ExitFileFailed();

// The window's capture key (Shift+F12): starts an animated capture to the
// file name (capture.h) of what the screen shows from now on, or, while one
// runs, ends it and writes its file; both said on standard error. A capture
// still running when the program ends is written then.
void ToggleCapture(const std::string& name);

// The font table that a display which shows text as characters (the
// terminal's grid text, terminal_picture.h) reads glyphs from, as the
// graphics unit keeps it; InitGraph gives it. Null: no font, no grid text.
using GridTextFont = std::array<std::array<uint8_t, 16>, 256>;
void SetGridTextFont(const GridTextFont* font);
[[nodiscard]] const GridTextFont* GridTextFontSet();

enum class DisplayKind { kNone, kHeadless, kWindow, kTerminal };
// What shows the screen now: nothing in text mode.
[[nodiscard]] DisplayKind CurrentDisplayKind();

}  // namespace display
