// The emulated gamepads, and the PC's game port as the BIOS read it. The
// display reports pads coming and going and their buttons and axes in the
// standard layout (<raster/input.h>, pad::); each report changes the pad's
// state and queues its event (event_queue.h). The game port (interrupt 15h,
// AH = 84h) reads the first pad, numbered 0.
#pragma once

#include <cstdint>

#include "platform/services.h"

#include "registers.h"

namespace platform {

// --- The display's side ---

// A pad came (true) or went (false) as number (0 to kMaxGamepads - 1); a
// pad that goes lets go of its buttons and axes first, each an event.
void GamepadConnected(int number, bool connected);
// A button of pad number went down or up; nothing for a pad not connected.
void GamepadButton(int number, uint8_t button, bool down);
// An axis of pad number moved to value.
void GamepadAxis(int number, uint8_t axis, int16_t value);

// --- The program's side ---

// The game port, interrupt 15h AH = 84h, read from pad 0; carry set (and
// nothing else) when no pad is connected, clear otherwise:
//   DX = 0000h  AL bits 4 to 7 = the switches as the port 201h reads them,
//               0 while pressed: bit 4 A, bit 5 B (joystick A's buttons 1
//               and 2), bit 6 X, bit 7 Y (joystick B's)
//   DX = 0001h  AX, BX = joystick A's x and y (the left stick), CX, DX =
//               joystick B's (the right stick), each 0 to 255 with 128 at
//               rest, as a PC's port read a stick with 0 at the left and top
// Other values of AH do nothing.
void Int15(Registers& regs);

}  // namespace platform
