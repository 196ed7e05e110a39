// The console: lines read from standard input or typed into the display.
#pragma once

#include <string>

namespace platform {

// Reads one line from standard input, or typed into the display, whichever
// comes first, and returns it without its end. A line ends at LF, CR LF or
// CR (Enter in the display); the end of standard input, or the display being
// closed, ends it too and is no error. It waits through the one wait, so the
// display stays responsive and a standard input left non-blocking is waited
// for like any other. A failed read stops the program with run-time error 100.
std::string ReadLine();

}  // namespace platform
