// Input and time for interactive programs, in one include: keys (ReadKey,
// KeyAvailable, KeyDown, ShiftState and the scan codes, keyboard.h and
// keys.h), the mouse (Mouse, mouse.h), the close button (HandleWindowClose,
// WindowCloseRequested), and time (Milliseconds, Delay, bios_clock.h). The
// BIOS and driver calls they stand on (Int16, Int33, Int1A) are there too.
#pragma once

#include "platform/bios_clock.h"
#include "platform/bios_keyboard.h"
#include "platform/keyboard.h"
#include <raster/keys.h>
#include "platform/mouse.h"
