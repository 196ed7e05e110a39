// The block that standard input is read through, shared by the console's
// lines and the keyboard's keys, which read from the same input.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/standard_streams.h"

namespace platform {

// The bytes read and not yet taken, taking some of them, and reading more
// (after the wait has found standard input readable).
[[nodiscard]] std::string_view BufferedStandardInput();
void TakeStandardInput(size_t count);
ReadResult ReadStandardInput();

// While a display reads standard input itself (the terminal display, whose
// keys and mouse reports come on it) and queues its keys, the console and
// the keyboard leave it to the display and take only what it queues; the
// wait does not wake for it either.
void GiveStandardInputToDisplay(bool given);
[[nodiscard]] bool StandardInputGivenToDisplay();

}  // namespace platform
