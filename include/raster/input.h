// Input and time for interactive programs: keys (ReadKey, KeyAvailable,
// KeyDown, ShiftState and the scan codes of <raster/keys.h>), the mouse, the
// window's close button, and time (Milliseconds, Delay).
//
// Keys come from the display (the window's keyboard, or the terminal that
// shows the screen, RASTER_DISPLAY=terminal) and from standard input: a
// terminal's keys, decoded from their escape sequences, or a redirected
// input's bytes read the same way. Every call that waits or looks
// handles the display's events meanwhile, so the window stays responsive.
//
// On a terminal, the first call that reads or looks for keys turns off its
// line editing and echo (Ctrl-C still interrupts), until the program reads a
// line (<raster/console.h>) or ends. The modes come back however it ends:
// normally, by a run-time error, or by SIGINT, SIGTERM, SIGHUP or SIGQUIT; at
// the end, keys typed and not read are thrown away rather than left for the
// shell. Stopped by Ctrl-Z, the program gives the shell the modes back, and
// takes key mode again once continued in the foreground. While the terminal
// shows the screen it stays in key mode, ReadLine included. There is no
// table of held keys in a terminal, and a mouse only in one that shows the
// screen.
#pragma once

#include <cstdint>

#include <raster/keys.h>

namespace services {

// Waits for a key and takes it. kNoKey when none can come any more:
// standard input at its end with no window to type into, or the window
// closed by a program that handles closing (HandleWindowClose).
[[nodiscard]] Key ReadKey();
// True when a key waits (ReadKey would return at once); takes none.
[[nodiscard]] bool KeyAvailable();
// False once no key can come any more: none is queued, there is no window
// to type into, and standard input was found at its end. A program that
// polls with KeyAvailable ends its loop on it, where ReadKey would return
// kNoKey.
[[nodiscard]] bool KeysCanCome();
// True while the key with set-1 code scan is held down in the window.
[[nodiscard]] bool KeyDown(uint8_t scan);
// The BIOS shift flags (<raster/keys.h>, shift::).
[[nodiscard]] uint8_t ShiftState();

// DOS's check of standard input (interrupt 21h AH = 0Bh), as KeyPressed
// asks it: true when a key waits in the window or the terminal, or when a
// redirected standard input is not at its end; false at its end. Reads
// nothing that a later read would miss.
[[nodiscard]] bool KeyWaiting();

// The program handles the window's close button itself: closing then makes
// WindowCloseRequested true, ReadLine return the end of input and ReadKey
// kNoKey, instead of ending the program.
void HandleWindowClose();
[[nodiscard]] bool WindowCloseRequested();

// The mouse, as DOS programs had it through its driver: the position over
// the picture in screen pixels (0 to 639, 0 to 479) and the buttons held. A
// display without a pointer (headless, or a terminal that does not show the
// screen or whose input is redirected) has no mouse; in a terminal that
// shows it, a cell stands for the pixel at the centre of its picture pixels.
inline constexpr uint8_t kLeftButton = 0x01;
inline constexpr uint8_t kRightButton = 0x02;
inline constexpr uint8_t kMiddleButton = 0x04;

struct MouseState {
  int32_t x = 0;        // column, within the driver's horizontal range
  int32_t y = 0;        // row, within its vertical range
  uint8_t buttons = 0;  // the buttons held, kLeftButton | ...
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

// Resets the mouse driver (its range, the cursor hidden); false where there
// is no mouse.
bool ResetMouse();
// Shows the mouse cursor over the picture.
void ShowMouseCursor();
// Where the pointer is and which buttons are held.
[[nodiscard]] MouseState Mouse();

// Milliseconds on a monotonic clock since the program started.
[[nodiscard]] int64_t Milliseconds();

// Sleeps ms milliseconds (nothing for 0 or less), handling the display's
// events meanwhile.
void Delay(int32_t ms);

}  // namespace services
