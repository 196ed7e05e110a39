// The emulated mouse and its driver, as DOS programs had it through
// interrupt 33h. The display reports where the pointer is over the picture
// (in screen pixels, 0 to 639 and 0 to 479, through the window's scale and
// borders) and which buttons go down and up; the driver keeps the position
// within its range, the buttons and their press and release counts. A
// display without a pointer (headless, a terminal that does not show the
// screen) has no mouse: the reset call says "not installed".
#pragma once

#include <cstdint>
#include <optional>

#include "platform/services.h"

#include "registers.h"

namespace platform {

// --- The display's side ---

// A display with a pointer opened (present) or closed.
void SetMousePresent(bool present);
// The pointer is over screen pixel (x, y); values off the screen are taken
// to the nearest pixel on it.
void MouseMoved(int32_t x, int32_t y);
// Button k (0 left, 1 right, 2 middle) went down or up.
void MouseButton(int button, bool down);
// The wheel turned steps notches: positive towards the user (scrolling
// down), negative away.
void MouseWheel(int32_t steps);
// Each of these queues its event (event_queue.h) where the position or the
// buttons changed, with the driver's position at that moment.
// Whether the program wants the pointer shown: true until it first resets
// the driver, then as its show and hide calls leave it.
[[nodiscard]] bool MouseCursorShown();
// True once the program has reset the driver: it then decides whether the
// pointer shows.
[[nodiscard]] bool MouseDriverReset();
// A position the program set (AX = 0004h) that the display should move the
// host's pointer to, taken once.
[[nodiscard]] std::optional<MouseState> TakeMouseWarp();

// --- The program's side ---

// Mouse driver, interrupt 33h, AX = function:
//   0000h reset: AX = FFFFh and BX = 3 buttons when a mouse is installed,
//         AX = 0 when not; the cursor hidden, the pointer at the centre, the
//         ranges the whole screen, the counts cleared
//   0001h show the cursor, 0002h hide it (calls count: shown at 0 and above)
//   0003h BX = buttons, CX = x, DX = y; once 0011h was called, BH is the
//         wheel's steps since the last report (a signed byte, positive
//         towards the user), which the report clears
//   0004h move the pointer to CX, DX (kept within the ranges)
//   0005h for button BX: AX = buttons held, BX = presses since the last
//         call (every press, however short), CX, DX = where the last one
//         was; once 0011h was called, BX = FFFFh asks for the wheel: BX =
//         its steps since the last report (signed), CX, DX = the position;
//         0006h the same for releases
//   0007h horizontal range CX to DX, 0008h vertical range CX to DX (either
//         order; the pointer is moved into it)
//   0011h the wheel: AX = 574Dh ("WM"), CX = 1 (a wheel), BX = 0; from now
//         until the next reset, 0003h and 0005h report the wheel
// Without a mouse only the reset answers; the other calls do nothing.
void Int33(Registers& regs);

}  // namespace platform
