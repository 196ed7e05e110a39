// The window's X11 connection, watched from outside SDL: a server that does
// not answer is found before SDL would wait for it forever, and a connection
// that breaks ends the program cleanly instead of in Xlib's own handler,
// whose exit would call into the dead connection again.
#pragma once

#include <SDL_syswm.h>

#include <chrono>
#include <string>

namespace display {

// True when the X server that DISPLAY names accepts a connection within
// limit; otherwise false, with the reason in error.
[[nodiscard]] bool X11ServerAnswers(std::chrono::milliseconds limit, std::string& error);

// From now on a broken X connection ends the program through DisplayLost
// (display.h), and X errors about a window that another client destroyed
// are no longer reported.
void EndProgramWhenX11ConnectionBreaks();

// True when msg tells that window was destroyed (by another client); from
// then on the errors of calls that still name it are ignored.
[[nodiscard]] bool X11WindowDestroyed(const SDL_SysWMmsg& msg, SDL_Window* window);

}  // namespace display
