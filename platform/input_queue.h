// The one queue of what the user types into the display: the display writes
// it, the console and the keyboard read it. Characters arrive as the bytes
// they stand for ('\r' for Enter). Closing the display ends the input: what
// was queued can still be read, and nothing more will come.
#pragma once

#include <optional>

namespace platform {

// Adds a character typed into the display.
void PushInput(char character);
// The display was closed by the user: the input ends after what is queued.
void EndInput();

// True when a character waits; takes nothing.
[[nodiscard]] bool InputQueued();
// The next character, if one waits.
[[nodiscard]] std::optional<char> TakeInput();
// True once the input has ended and every queued character has been taken.
[[nodiscard]] bool InputEnded();
// True when a reader has something to act on: a character or the end.
[[nodiscard]] bool InputPending();

}  // namespace platform
