// The terminal's modes while the keyboard reads keys from it: one at a time,
// not echoed. LeaveKeyMode and RestoreTerminal (keyboard.h) undo them; each
// system has its own file (terminal_mode_posix.cpp, terminal_mode_win32.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// On a terminal standard input, keys arrive one by one instead of a line at
// a time, and are not echoed; every way out of the program restores the
// modes. Anything else as standard input is left as it is.
void EnterKeyMode();

// True while the terminal is in key mode.
[[nodiscard]] bool InKeyMode();

// The terminal that standard output writes to, taken as a screen (the
// terminal display): enter is written to it now; key mode is entered (where
// standard input is a terminal) and held, ReadLine included, until the
// screen is given back; and leave is written, before the modes are
// restored, on every way out: GiveBackTerminalScreen, the exit, a run-time
// error, SIGINT, SIGTERM, SIGHUP, SIGQUIT, and Ctrl-Z (SIGTSTP), after
// which SIGCONT in the foreground writes enter again. Returns a descriptor
// of the terminal opened anew for writing, non-blocking (its own open file,
// so standard output's stays as it is), or -1 when standard output is no
// terminal or one is taken already. enter and leave are at most 255 bytes.
[[nodiscard]] int TakeTerminalScreen(std::string_view enter, std::string_view leave);
void GiveBackTerminalScreen();
// True once after the screen was given back for a stop and taken again:
// what the terminal showed is gone.
[[nodiscard]] bool TerminalScreenRetaken();

// While the screen is taken, what the program writes to standard output
// (the same terminal) would land in the picture and vanish with the
// alternate screen: it is kept instead, up to kHeldOutputLimit bytes (the
// rest is thrown away), and written once the screen is given back, by
// GiveBackTerminalScreen or at the exit (not on a signal). True when text
// was taken so.
inline constexpr size_t kHeldOutputLimit = size_t{1} << 20;
[[nodiscard]] bool HoldStandardOutput(std::string_view text);

}  // namespace platform
