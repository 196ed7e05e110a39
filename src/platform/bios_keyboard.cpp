// The keyboard side of the emulated PC: what interrupt 9's handler and the
// BIOS's translation table do with the keyboard's set-1 codes.
#include "platform/bios_keyboard.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/event_queue.h"
#include "platform/input_queue.h"
#include "platform/record.h"

namespace platform {
namespace {

using namespace std::string_view_literals;

// The US layout of the main block: the character of code k, unshifted and
// shifted (0 for codes that are not in the main block).
constexpr std::string_view kPlain =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 "sv;
constexpr std::string_view kShifted =
    "\0\x1b"
    "!@#$%^&*()_+\b\0"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 "sv;
static_assert(kPlain.size() == 0x3A && kShifted.size() == 0x3A);

// The keypad's characters with Num Lock, for codes 47h to 53h.
constexpr std::string_view kKeypadDigits = "789-456+1230.";

bool held_keys[128] = {};
bool left_shift = false, right_shift = false, caps_lock = false, num_lock = false, scroll_lock = false;

[[nodiscard]] bool is_letter(uint8_t code) {
  return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) || (code >= 0x2C && code <= 0x32);
}

[[nodiscard]] uint8_t main_character(uint8_t code, bool shifted) {
  return static_cast<uint8_t>((shifted ? kShifted : kPlain)[code]);
}

// Ctrl with a key of the main block: the control characters, and the few
// codes of their own; nothing for the combinations the BIOS ignores.
std::optional<Key> control_key(uint8_t code) {
  if (is_letter(code)) return Key{code, static_cast<uint8_t>(main_character(code, false) - 'a' + 1)};
  switch (code) {
    case 0x01: return Key{code, 0x1B};
    case 0x03: return Key{code, 0x00};  // Ctrl+2: NUL
    case 0x07: return Key{code, 0x1E};  // Ctrl+6
    case 0x0C: return Key{code, 0x1F};  // Ctrl+-
    case 0x0E: return Key{code, 0x7F};  // Ctrl+Backspace
    case 0x0F: return Key{0x94, 0x00};  // Ctrl+Tab
    case 0x1A: return Key{code, 0x1B};  // Ctrl+[
    case 0x1B: return Key{code, 0x1D};  // Ctrl+]
    case 0x1C: return Key{code, 0x0A};  // Ctrl+Enter
    case 0x2B: return Key{code, 0x1C};  // Ctrl+backslash
    case 0x37: return Key{0x96, 0x00};  // Ctrl+keypad *
    case 0x39: return Key{code, 0x20};
    default: return std::nullopt;
  }
}

// Alt with a key of the main block: the scan code alone, with codes of their
// own for the digit row and Tab.
std::optional<Key> alt_key(uint8_t code) {
  if (code >= 0x02 && code <= 0x0D) return Key{static_cast<uint8_t>(code + 0x76), 0x00};  // 78h to 83h
  if (code == 0x0F) return Key{0xA5, 0x00};
  if (code == 0x39) return Key{code, 0x20};
  if (code == 0x01 || code == 0x0E || code == 0x1C || code == 0x37 || is_letter(code) ||
      main_character(code, false) != 0)
    return Key{code, 0x00};
  return std::nullopt;
}

std::optional<Key> main_block_key(uint8_t code, uint8_t flags) {
  if ((flags & shift::kAlt) != 0) return alt_key(code);
  if ((flags & shift::kControl) != 0) return control_key(code);
  bool shifted = (flags & (shift::kLeftShift | shift::kRightShift)) != 0;
  if (is_letter(code) && (flags & shift::kCapsLock) != 0) shifted = !shifted;
  if (code == 0x0F && shifted) return Key{code, 0x00};  // Shift+Tab
  const uint8_t character = main_character(code, shifted);
  if (character == 0) return std::nullopt;
  return Key{code, character};
}

// F1 to F10 (3Bh to 44h) and F11, F12 (57h, 58h), each with a code of its
// own for Shift, Ctrl and Alt.
Key function_key(uint8_t code, uint8_t flags) {
  const bool f11_f12 = code >= 0x57;
  const int base = f11_f12 ? 0x85 + (code - 0x57) : code;
  int step = 0;
  if ((flags & shift::kAlt) != 0) {
    step = f11_f12 ? 6 : 0x2D;
  } else if ((flags & shift::kControl) != 0) {
    step = f11_f12 ? 4 : 0x23;
  } else if ((flags & (shift::kLeftShift | shift::kRightShift)) != 0) {
    step = f11_f12 ? 2 : 0x19;
  }
  return Key{static_cast<uint8_t>(base + step), 0x00};
}

// Ctrl with the grey keys and the keypad's: Home 77h, Up 8Dh, PgUp 84h,
// Left 73h, Right 74h, End 75h, Down 91h, PgDn 76h, Ins 92h, Del 93h.
uint8_t control_cursor_code(uint8_t code) {
  constexpr std::array<uint8_t, 13> kCodes = {0x77, 0x8D, 0x84, 0x8E, 0x73, 0x8F, 0x74, 0x90, 0x75, 0x91, 0x76, 0x92, 0x93};
  return kCodes[code - 0x47];
}

std::optional<Key> cursor_key(uint8_t code, bool extended, uint8_t flags) {
  if (extended) {
    if (code == 0x4C || code == 0x4A || code == 0x4E) return std::nullopt;
    if ((flags & shift::kAlt) != 0) return Key{static_cast<uint8_t>(code + 0x50), 0x00};
    if ((flags & shift::kControl) != 0) return Key{control_cursor_code(code), 0xE0};
    return Key{code, 0xE0};
  }
  const char digit = kKeypadDigits[code - 0x47];
  if (code == 0x4A || code == 0x4E) {  // keypad - and +
    if ((flags & shift::kControl) != 0) return Key{control_cursor_code(code), 0x00};
    return Key{code, static_cast<uint8_t>(digit)};
  }
  if ((flags & shift::kAlt) != 0) return std::nullopt;  // Alt with the keypad types a code; not emulated
  if ((flags & shift::kControl) != 0) return Key{control_cursor_code(code), 0x00};
  const bool shifted = (flags & (shift::kLeftShift | shift::kRightShift)) != 0;
  if (shifted != ((flags & shift::kNumLock) != 0)) return Key{code, static_cast<uint8_t>(digit)};
  return Key{code, 0x00};
}

// The keypad's Enter and / (E0 1Ch, E0 35h).
Key keypad_extended_key(uint8_t code, uint8_t flags) {
  const bool enter = code == 0x1C;
  if ((flags & shift::kAlt) != 0) return Key{static_cast<uint8_t>(enter ? 0xA6 : 0xA4), 0x00};
  if ((flags & shift::kControl) != 0) return enter ? Key{0xE0, 0x0A} : Key{0x95, 0x00};
  return Key{0xE0, static_cast<uint8_t>(enter ? 0x0D : '/')};
}

[[nodiscard]] bool is_modifier_or_lock(uint8_t code) {
  return code == 0x1D || code == 0x2A || code == 0x36 || code == 0x38 || code == 0x3A || code == 0x45 ||
         code == 0x46;
}

}  // namespace

std::optional<Key> BiosKey(uint8_t code, bool extended, uint8_t flags) {
  if (code >= 0x80 || is_modifier_or_lock(code)) return std::nullopt;
  if (extended && (code == 0x1C || code == 0x35)) return keypad_extended_key(code, flags);
  if (code >= 0x47 && code <= 0x53) return cursor_key(code, extended, flags);
  if (extended) return std::nullopt;  // the Windows keys, Print Screen and others the BIOS ignores
  if ((code >= 0x3B && code <= 0x44) || code == 0x57 || code == 0x58) return function_key(code, flags);
  if (code < kPlain.size()) return main_block_key(code, flags);
  return std::nullopt;
}

std::optional<Key> StandardBiosKey(Key enhanced) {
  if (enhanced.scan >= 0x85 && enhanced.scan != 0xE0) return std::nullopt;
  if (enhanced.scan == 0xE0) return Key{static_cast<uint8_t>(enhanced.character == '/' ? 0x35 : 0x1C), enhanced.character};
  if (enhanced.character == 0xE0) return Key{enhanced.scan, 0x00};
  return enhanced;
}

std::optional<uint8_t> CodeForCharacter(uint8_t c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  for (uint8_t code = 0x02; code < kPlain.size(); ++code)
    if (static_cast<uint8_t>(kPlain[code]) == c || static_cast<uint8_t>(kShifted[code]) == c) return code;
  return std::nullopt;
}

namespace {

// A record's note on a key (record.h): the shift flags it comes with, and
// for a press the key the BIOS queues.
std::string key_note(uint8_t code, bool extended, bool down) {
  char note[48];
  const std::optional<Key> key = down && code < 0x80 ? BiosKey(code, extended, ShiftFlags()) : std::nullopt;
  if (key && key->character >= 0x20 && key->character < 0x7F)
    std::snprintf(note, sizeof note, "shift %02x, key %02x%02x '%c'", ShiftFlags(), key->scan, key->character,
                  key->character);
  else if (key)
    std::snprintf(note, sizeof note, "shift %02x, key %02x%02x", ShiftFlags(), key->scan, key->character);
  else
    std::snprintf(note, sizeof note, "shift %02x", ShiftFlags());
  return note;
}

}  // namespace

void KeyboardEvent(uint8_t code, bool extended, bool down) {
  const int32_t how = !down ? 0 : code < 0x80 && held_keys[code] ? 2 : 1;
  const InputGate gate(RecordKind::kKey, code, how, extended ? 1 : 0,
                       Recording() ? key_note(code, extended, down) : std::string());
  if (!gate.Open()) return;
  // A release of a key that is not held: one that was pressed for another
  // window before this one got the keyboard (or let go since, as the
  // keyboard's loss let go of every key).
  if (code >= 0x80 || (!down && !held_keys[code])) return;
  Event event{.type = down ? EventType::kKeyDown : EventType::kKeyUp, .scan = code, .extended = extended};
  event.repeat = down && held_keys[code];
  held_keys[code] = down;
  if (!extended && code == 0x2A) left_shift = down;
  if (!extended && code == 0x36) right_shift = down;
  event.shift = ShiftFlags();
  if (down) {
    if (const std::optional<Key> key = BiosKey(code, extended, event.shift)) {
      event.key = *key;
      static_cast<void>(PushKey(*key));
    }
  }
  static_cast<void>(PushEvent(event));
}

void SetLocks(bool caps, bool num, bool scroll) {
  const InputGate gate(RecordKind::kLocks, caps ? 1 : 0, num ? 1 : 0, scroll ? 1 : 0);
  if (!gate.Open()) return;
  caps_lock = caps;
  num_lock = num;
  scroll_lock = scroll;
}

void ReleaseAllKeys() {
  const InputGate gate(RecordKind::kReleaseAll);
  if (!gate.Open()) return;
  left_shift = right_shift = false;
  for (uint8_t code = 0; code < 0x80; ++code) {
    if (!held_keys[code]) continue;
    held_keys[code] = false;
    static_cast<void>(PushEvent({.type = EventType::kKeyUp, .scan = code, .shift = ShiftFlags()}));
  }
}

uint8_t ShiftFlags() {
  uint8_t flags = 0;
  if (right_shift) flags |= shift::kRightShift;
  if (left_shift) flags |= shift::kLeftShift;
  if (held_keys[0x1D]) flags |= shift::kControl;
  if (held_keys[0x38]) flags |= shift::kAlt;
  if (scroll_lock) flags |= shift::kScrollLock;
  if (num_lock) flags |= shift::kNumLock;
  if (caps_lock) flags |= shift::kCapsLock;
  return flags;
}

bool KeyHeld(uint8_t code) { return code < 0x80 && held_keys[code]; }

}  // namespace platform
