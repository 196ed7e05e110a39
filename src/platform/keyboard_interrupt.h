// The BIOS keyboard services as DOS programs call them.
#pragma once

#include "platform/registers.h"

namespace platform {

// BIOS keyboard services, interrupt 16h: AH = 00h/10h waits for a key (through
// the one wait) and returns it, AH = scan code, AL = character; AH = 01h/11h
// reports in the zero flag whether a key waits (clear: AX holds it, not
// taken); AH = 02h returns the shift flags in AL. Keys come from the display
// and, where none is shown or besides it, from standard input (keyboard.h);
// when none can come any more, AH = 00h/10h returns AX = 0.
void Int16(Registers& regs);

}  // namespace platform
