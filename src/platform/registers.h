// The register contents of a BIOS or DOS call through a software interrupt,
// and the flags it returns.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t flags = 0;
};

// x86 FLAGS: the zero flag, which the keyboard's status call clears when a
// key waits, and the carry flag, which a BIOS call sets when it fails.
inline constexpr uint16_t kZeroFlag = 0x0040;
inline constexpr uint16_t kCarryFlag = 0x0001;

}  // namespace platform
