// A key of the PC keyboard by its set-1 code: the make code, and whether the
// key is one of the E0-prefixed keys of the enhanced keyboard.
#pragma once

#include <cstdint>

namespace display {

struct Set1Code {
  uint8_t code = 0;
  bool extended = false;
};

}  // namespace display
