// The one queue of what the user types into the display: the BIOS keyboard
// buffer. The display writes it (through the keyboard, bios_keyboard.h), the
// console and the keyboard services read it. It holds 15 keys; a key pressed
// while 15 wait is dropped, as the BIOS dropped it (with a beep).
//
// Closing the display (its close button) is switching off the PC's monitor:
// the program ends at its next wait (see wait.h), unless it said that it
// handles closing itself; then the input ends after what is queued.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/services.h"

namespace platform {

inline constexpr size_t kKeyBufferSize = 15;

// Queues a key; false when the buffer was full and the key was dropped.
bool PushKey(Key key);
// True when the buffer holds 15 keys, so the next would be dropped.
[[nodiscard]] bool KeyBufferFull();
// True when a key waits; takes nothing.
[[nodiscard]] bool KeyQueued();
// The next key, without taking it.
[[nodiscard]] std::optional<Key> PeekKey();
// The next key, taken.
[[nodiscard]] std::optional<Key> TakeKey();

// A key the display typed (the terminal display's), queued as PushKey does:
// the display's side of the buffer, through record and replay (record.h).
bool TypedKey(Key key);

// The user asked the display to close; the first request queues a
// kCloseRequest event (event_queue.h).
void RequestClose();
[[nodiscard]] bool CloseRequested();
// The program handles closing itself: a close request then only ends the
// input instead of the program.
void HandleClosing();
[[nodiscard]] bool ClosingHandled();

// True once closing was asked for and every queued key has been taken.
[[nodiscard]] bool InputEnded();
// True when a reader has something to act on: a key or the close request.
[[nodiscard]] bool InputPending();

}  // namespace platform
