/*
 * Maps SDL scancodes to set-1 codes in two stages: range checks cover the runs that are contiguous
 * in SDL's numbering, by table or by offset, and a switch takes the remaining keys one by one.
 * SdlWindow::HandleKey uses the result both to recognise the window's own keys and to feed the
 * emulated keyboard. The function keeps no state.
 */
#include "window/sdl/sdl_scancodes.h"

#include <array>

namespace display {
namespace {

// SDL_SCANCODE_A (4) to SDL_SCANCODE_Z (29).
constexpr std::array<uint8_t, 26> kLetters = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// SDL_SCANCODE_KP_1 (89) to SDL_SCANCODE_KP_0 (98), then KP_PERIOD (99).
constexpr std::array<uint8_t, 11> kKeypad = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53};

}  // namespace

// The extended flag is part of the answer, because a grey key often shares its code with another
// key: Return and keypad Enter are both 0x1C and differ only in the flag.
std::optional<Set1Code> Set1CodeOf(SDL_Scancode s) {
  const auto plain = [](int code) { return Set1Code{static_cast<uint8_t>(code), false}; };
  const auto grey = [](int code) { return Set1Code{static_cast<uint8_t>(code), true}; };
  // The table follows SDL's alphabetical order, while set-1 codes follow the rows of the keyboard.
  // D is index 3 and gives 0x20.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return plain(kLetters[static_cast<size_t>(s - SDL_SCANCODE_A)]);
  // SDL numbers 0 after 9, so one offset serves the whole row: 1 gives 0x02 and 0 gives 0x02 + 9 =
  // 0x0B.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return plain(0x02 + (s - SDL_SCANCODE_1));
  // F10 ends the run at 0x44. The next two codes belong to NumLock and ScrollLock, so F11 and F12
  // are cases below.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return plain(0x3B + (s - SDL_SCANCODE_F1));
  // Keypad 5 is index 4 and gives 0x4C. The keypad's operators and Enter lie outside this range
  // and are handled in the switch.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD) return plain(kKeypad[static_cast<size_t>(s - SDL_SCANCODE_KP_1)]);
  switch (s) {
    case SDL_SCANCODE_RETURN: return plain(0x1C);
    case SDL_SCANCODE_ESCAPE: return plain(0x01);
    case SDL_SCANCODE_BACKSPACE: return plain(0x0E);
    case SDL_SCANCODE_TAB: return plain(0x0F);
    case SDL_SCANCODE_SPACE: return plain(0x39);
    case SDL_SCANCODE_MINUS: return plain(0x0C);
    case SDL_SCANCODE_EQUALS: return plain(0x0D);
    case SDL_SCANCODE_LEFTBRACKET: return plain(0x1A);
    case SDL_SCANCODE_RIGHTBRACKET: return plain(0x1B);
    case SDL_SCANCODE_BACKSLASH:
    // Both scancodes give one code, so the program cannot tell these keys apart.
    case SDL_SCANCODE_NONUSHASH: return plain(0x2B);
    case SDL_SCANCODE_SEMICOLON: return plain(0x27);
    case SDL_SCANCODE_APOSTROPHE: return plain(0x28);
    case SDL_SCANCODE_GRAVE: return plain(0x29);
    case SDL_SCANCODE_COMMA: return plain(0x33);
    case SDL_SCANCODE_PERIOD: return plain(0x34);
    case SDL_SCANCODE_SLASH: return plain(0x35);
    case SDL_SCANCODE_CAPSLOCK: return plain(0x3A);
    case SDL_SCANCODE_F11: return plain(0x57);
    case SDL_SCANCODE_F12: return plain(0x58);
    case SDL_SCANCODE_SCROLLLOCK: return plain(0x46);
    case SDL_SCANCODE_NUMLOCKCLEAR: return plain(0x45);
    case SDL_SCANCODE_KP_MULTIPLY: return plain(0x37);
    case SDL_SCANCODE_KP_MINUS: return plain(0x4A);
    case SDL_SCANCODE_KP_PLUS: return plain(0x4E);
    case SDL_SCANCODE_NONUSBACKSLASH: return plain(0x56);
    case SDL_SCANCODE_LCTRL: return plain(0x1D);
    case SDL_SCANCODE_LSHIFT: return plain(0x2A);
    case SDL_SCANCODE_LALT: return plain(0x38);
    // Right Shift has a code of its own and no prefix, unlike right Ctrl and right Alt, which
    // reuse the left key's code with the flag set.
    case SDL_SCANCODE_RSHIFT: return plain(0x36);
    case SDL_SCANCODE_RCTRL: return grey(0x1D);
    case SDL_SCANCODE_RALT: return grey(0x38);
    case SDL_SCANCODE_KP_ENTER: return grey(0x1C);
    case SDL_SCANCODE_KP_DIVIDE: return grey(0x35);
    case SDL_SCANCODE_INSERT: return grey(0x52);
    case SDL_SCANCODE_HOME: return grey(0x47);
    case SDL_SCANCODE_PAGEUP: return grey(0x49);
    case SDL_SCANCODE_DELETE: return grey(0x53);
    case SDL_SCANCODE_END: return grey(0x4F);
    case SDL_SCANCODE_PAGEDOWN: return grey(0x51);
    case SDL_SCANCODE_RIGHT: return grey(0x4D);
    case SDL_SCANCODE_LEFT: return grey(0x4B);
    case SDL_SCANCODE_DOWN: return grey(0x50);
    case SDL_SCANCODE_UP: return grey(0x48);
    case SDL_SCANCODE_LGUI: return grey(0x5B);
    case SDL_SCANCODE_RGUI: return grey(0x5C);
    // Shares 0x37 with the keypad's multiply key; only the flag separates them.
    case SDL_SCANCODE_PRINTSCREEN: return grey(0x37);
    // With no code, HandleKey treats the key as the program's but sends no keyboard event.
    default: return std::nullopt;
  }
}

}  // namespace display
