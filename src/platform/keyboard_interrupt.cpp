// The BIOS keyboard services of interrupt 16h, over the keys the keyboard
// reads (keyboard.h) and the BIOS's translation of them (bios_keyboard.h).
#include "platform/keyboard_interrupt.h"

#include <optional>

#include "platform/bios_keyboard.h"
#include "platform/keyboard.h"

namespace platform {

void Int16(Registers& regs) {
  const uint8_t function = static_cast<uint8_t>(regs.ax >> 8);
  const bool enhanced = function >= 0x10;
  const auto as_ax = [](Key key) { return static_cast<uint16_t>(key.scan << 8 | key.character); };
  switch (function) {
    case 0x00:
    case 0x10: {
      for (;;) {
        const Key key = ReadKey();
        if (key == kNoKey || enhanced) {
          regs.ax = as_ax(key);
          return;
        }
        if (const std::optional<Key> standard = StandardBiosKey(key)) {
          regs.ax = as_ax(*standard);
          return;
        }
      }
    }
    case 0x01:
    case 0x11: {
      std::optional<Key> key = KeyAvailable() ? PeekKeyboard() : std::nullopt;
      // The old keyboard's status call takes the keys it cannot return out of its way.
      while (key && !enhanced && !StandardBiosKey(*key)) {
        static_cast<void>(ReadKey());
        key = KeyAvailable() ? PeekKeyboard() : std::nullopt;
      }
      if (!key) {
        regs.flags = static_cast<uint16_t>(regs.flags | kZeroFlag);
        return;
      }
      regs.flags = static_cast<uint16_t>(regs.flags & ~kZeroFlag);
      regs.ax = as_ax(enhanced ? *key : *StandardBiosKey(*key));
      return;
    }
    case 0x02:
      regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | ShiftFlags());
      return;
    default:
      return;
  }
}

}  // namespace platform
