// The console: lines read from standard input or typed into the display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "standard_streams.h"

namespace platform {

// The longest line ReadLine returns: the rest of a longer line is read and
// skipped up to its end, so that an endless line costs no memory.
constexpr size_t kLineLimit = 65536;

// Reads one line from standard input, or typed into the display, whichever
// comes first, and returns it without its end; in the display, Backspace
// takes back the last character. A terminal gets its line editing and echo
// back for the line, if the keyboard had turned them off. A line ends at LF, CR LF or
// CR (Enter in the display); the end of standard input, or the display being
// closed, ends it too and is no error. It waits through the one wait, so the
// display stays responsive and a standard input left non-blocking is waited
// for like any other. Standard input is read in blocks; bytes after the
// line's end stay for the next call. A failed read stops the program with
// run-time error 100.
std::string ReadLine();

// The block that ReadLine reads standard input through, for the keyboard,
// which reads keys from the same input: the bytes read and not yet taken,
// taking some of them, and reading more (after the wait has found standard
// input readable).
[[nodiscard]] std::string_view BufferedStandardInput();
void TakeStandardInput(size_t count);
ReadResult ReadStandardInput();

}  // namespace platform
