// The PC keyboard's set-1 code of a browser key, by KeyboardEvent.code (the
// key's place on the keyboard, whatever the layout types there: "KeyA",
// "Digit1", "Enter", "ArrowUp", ...).
#pragma once

#include <optional>
#include <string_view>

#include "window/set1_code.h"

namespace display {

// Nothing for keys the PC keyboard did not have, and for unknown names.
[[nodiscard]] std::optional<Set1Code> Set1CodeOfBrowserKey(std::string_view code);

}  // namespace display
