// The window's X11 connection, watched from outside SDL: a server that does
// not answer is found before SDL would wait for it forever, and a connection
// that breaks ends the program cleanly instead of in Xlib's own handler,
// whose exit would call into the dead connection again.
#pragma once

#include <chrono>
#include <string>

namespace display {

// True when the X server that DISPLAY names accepts a connection within
// limit; otherwise false, with the reason in error.
[[nodiscard]] bool X11ServerAnswers(std::chrono::milliseconds limit, std::string& error);

// From now on a broken X connection ends the program through DisplayLost
// (display.h).
void EndProgramWhenX11ConnectionBreaks();

}  // namespace display
