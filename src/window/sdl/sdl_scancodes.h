// The PC keyboard's set-1 code of an SDL scancode (a USB HID usage): the
// make code, and whether the key is one of the E0-prefixed keys of the
// enhanced keyboard.
#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "window/set1_code.h"

namespace display {

// Nothing for keys the PC keyboard did not have.
[[nodiscard]] std::optional<Set1Code> Set1CodeOf(SDL_Scancode scancode);

}  // namespace display
