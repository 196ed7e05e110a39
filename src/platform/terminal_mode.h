// The terminal's modes while the keyboard reads keys from it: one at a time,
// not echoed. LeaveKeyMode and RestoreTerminal (keyboard.h) undo them; each
// system has its own file (terminal_mode_posix.cpp, terminal_mode_win32.cpp).
#pragma once

namespace platform {

// On a terminal standard input, keys arrive one by one instead of a line at
// a time, and are not echoed; every way out of the program restores the
// modes. Anything else as standard input is left as it is.
void EnterKeyMode();

// True while the terminal is in key mode.
[[nodiscard]] bool InKeyMode();

}  // namespace platform
