// Whether a key waits to be read, asked without waiting and without taking it.
#pragma once

namespace platform {

// True when a key typed into the display or a byte on standard input waits to
// be read; handles the display's events first, without waiting; reads nothing, so it keeps answering true until someone reads it.
// When standard input is a terminal, the first call turns off the terminal's
// line editing (so a key counts without Enter; echo and Ctrl-C stay as they
// were) and arranges for the modes to come back when the program ends:
// normally, by a run-time error, or by SIGINT, SIGTERM, SIGHUP or SIGQUIT.
[[nodiscard]] bool KeyWaiting();

// Puts the terminal's modes back as KeyWaiting found them, if it changed them.
void RestoreTerminal();

}  // namespace platform
