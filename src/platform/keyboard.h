// Keys for programs: read, looked for, and held, as the PC's BIOS and DOS
// delivered them (keys.h for the codes).
//
// Keys come from the display (the window's keyboard, through the BIOS key
// buffer) and from standard input: a terminal's keys, decoded from their
// escape sequences (terminal_keys.h), or a redirected input's bytes read the
// same way. Every call waits or looks through the program's one wait, so the
// display stays responsive.
//
// On a terminal, the first call that reads or looks for keys turns off its
// line editing and echo (Ctrl-C still interrupts), until the program reads a
// line (console.h) or ends. The modes come back however it ends: normally, by
// a run-time error, or by SIGINT, SIGTERM, SIGHUP or SIGQUIT; at the end,
// keys typed and not read are thrown away rather than left for the shell.
// There is no mouse and no table of held keys in a terminal.
#pragma once

#include <cstdint>
#include <optional>

#include <raster/keys.h>

namespace platform {

// Waits for a key and takes it. kNoKey when none can come any more:
// standard input at its end with no window to type into, or the window
// closed by a program that handles closing (HandleWindowClose).
[[nodiscard]] Key ReadKey();
// True when a key waits (ReadKey would return at once); takes none.
[[nodiscard]] bool KeyAvailable();
// The key ReadKey would return now, if one waits; takes none.
[[nodiscard]] std::optional<Key> PeekKeyboard();
// False once no key can come any more: none is queued, there is no window
// to type into, and standard input was found at its end. A program that
// polls with KeyAvailable ends its loop on it, where ReadKey would return
// kNoKey.
[[nodiscard]] bool KeysCanCome();
// True while the key with set-1 code scan is held down in the window.
[[nodiscard]] bool KeyDown(uint8_t scan);
// The BIOS shift flags (keys.h, shift::).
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

// Turns the terminal's line editing and echo back on, if the keyboard turned
// them off; ReadLine does this.
void LeaveKeyMode();
// Puts the terminal's modes back as the program found them, if it changed
// them, and throws away the keys typed and not read.
void RestoreTerminal();

}  // namespace platform
