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
// While the terminal display shows the screen, it reads the terminal's input
// itself and queues its keys (standard_input_block.h). There is no table of
// held keys in a terminal.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/services.h"

namespace platform {

// The key ReadKey would return now, if one waits; takes none.
[[nodiscard]] std::optional<Key> PeekKeyboard();

// Takes the next key that standard input has ready (a terminal's, or a
// redirected input's bytes) into both views of the input: the event queue
// and the BIOS key buffer (the key goes down and up at once); false when
// none was ready. Waits only for the rest of an escape sequence that has
// begun.
bool QueueStandardInputKey();
// False once standard input was found at its end.
[[nodiscard]] bool StandardInputKeysCanCome();

// Turns the terminal's line editing and echo back on, if the keyboard turned
// them off; ReadLine does this.
void LeaveKeyMode();
// Puts the terminal's modes back as the program found them, if it changed
// them, and throws away the keys typed and not read.
void RestoreTerminal();

}  // namespace platform
