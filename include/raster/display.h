// The display a program chooses and what it shows. Graphics mode shows the
// emulated screen in a window where the program enables it and a display
// exists (SDL2, a native window on Windows, the page's canvas in the
// browser), else in the terminal that standard output writes to (not on
// Windows), else headless (nothing visible). RASTER_DISPLAY=window,
// =terminal or =headless asks for one of them; RASTER_SNAPSHOT=NAME.png
// saves what the screen showed when the program ends, and with
// RASTER_SNAPSHOT_FRAMES=N,M,... also what the Nth, Mth, ... present showed,
// as NAME-N.png; RASTER_CAPTURE=NAME.gif saves every picture shown from the
// start of graphics mode to the end as an animated GIF, and Shift+F12 in
// the window starts and ends such a capture (docs/capture-and-tests.md).
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include <raster/screen.h>

namespace services {

// Lets graphics mode open a window. A program that links the window library
// (raster::window, pkg-config raster-window) has it enabled at start-up
// without this call, which is kept for the programs that make it.
void EnableWindowDisplay();

// Makes F11, F12 and Shift+F12 keys of the program like any other, for
// programs that use them: the window then keeps only Alt+Enter (fullscreen)
// for itself and has no screenshot or capture key. Call before graphics mode
// starts.
void LeaveWindowKeysToProgram();

// The picture the screen shows in mode 111h: the first 614,400 bytes of video
// memory, 5:6:5 pixels row-major, each pixel's low byte first.
[[nodiscard]] std::span<const std::byte, graphics::kScreenBytes> ScreenBytes();

// Writes screen (ScreenBytes(): what the screen shows now) to path as a PNG
// file, the picture that F12 and RASTER_SNAPSHOT write, with the snapshot's
// rules (a new file, or a regular one replaced whole; never a partial file);
// false with the reason in error.
[[nodiscard]] bool WritePng(const std::string& path, std::span<const std::byte, graphics::kScreenBytes> screen,
                            std::string& error);

// How the emulated adapter's retrace comes. kRefresh: the retrace bit follows
// a 60 Hz refresh of the monotonic clock, so OutputToScreen paces a frame
// loop at 60 frames a second. kImmediate: every status read flips the bit,
// so a retrace wait returns at once: presenting uncapped, and benchmarks of
// the copy itself.
enum class RetraceTiming { kRefresh, kImmediate };
void SetRetraceTiming(RetraceTiming timing);

}  // namespace services
