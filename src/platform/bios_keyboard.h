// The emulated keyboard and the BIOS keyboard services. The display reports
// each key going down or up by its set-1 code, as the keyboard controller
// delivered them to the BIOS's interrupt 9 handler; the BIOS part keeps the
// shift flags and the table of held keys, and queues the key (input_queue.h)
// that a press stands for, by the BIOS's own US-layout table.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/services.h"
#include "registers.h"

namespace platform {

// A key went down (again, while held: the typematic repeat) or up. extended:
// the E0-prefixed key of the enhanced keyboard (the grey arrows and the
// keys above them, the right Ctrl and Alt, the keypad's Enter and /). The
// event queue gets a key event, the BIOS buffer the key a press types; the
// release of a key that is not held is nothing (pressed before the display
// had the keyboard, its press was another window's).
void KeyboardEvent(uint8_t code, bool extended, bool down);
// The lock states as the host keyboard has them.
void SetLocks(bool caps_lock, bool num_lock, bool scroll_lock);
// Lets go of every held key, as when the display loses the keyboard: each
// comes up in the event queue.
void ReleaseAllKeys();

// The key the BIOS queues for a press of code (extended as above) with the
// shift flags flags, in the enhanced form that interrupt 16h AH = 10h
// returns; nothing for keys that queue none (Shift, Ctrl, Alt, the locks,
// and the combinations the BIOS ignores).
[[nodiscard]] std::optional<Key> BiosKey(uint8_t code, bool extended, uint8_t flags);

// The same key as AH = 00h returns it, for the keyboard of before the
// enhanced one: E0h characters become 00h, and keys that keyboard did not
// have (F11, F12 and most combinations of the grey keys) give nothing.
[[nodiscard]] std::optional<Key> StandardBiosKey(Key enhanced);

// The set-1 code of the main-block key that types the printable ASCII
// character c on the US layout, with or without Shift.
[[nodiscard]] std::optional<uint8_t> CodeForCharacter(uint8_t c);

// The shift flags, as interrupt 16h AH = 02h returns them (keys.h, shift::).
[[nodiscard]] uint8_t ShiftFlags();
// True while the key with set-1 code code (0 to 127) is held; the grey keys
// share the codes of the keypad keys they duplicate.
[[nodiscard]] bool KeyHeld(uint8_t code);

}  // namespace platform
