// The window's X11 connection, watched from outside SDL: a server that does
// not answer is found before SDL would wait for it forever, and a connection
// that breaks ends the program cleanly instead of in Xlib's own handler,
// whose exit would call into the dead connection again.
#pragma once

#include <SDL_syswm.h>

#include <bitset>
#include <chrono>
#include <string>

namespace display {

// True when the X server that DISPLAY names accepts a connection within
// limit; otherwise false, with the reason in error.
[[nodiscard]] bool X11ServerAnswers(std::chrono::milliseconds limit, std::string& error);

// From now on a broken X connection ends the program through DisplayLost
// (display.h).
void EndProgramWhenX11ConnectionBreaks();

// Watches the program's window: X errors about it (another client destroyed
// it, and calls that still name it fail) are not reported but remembered.
void WatchX11Window(SDL_Window* window);
// True once the watched window is gone: an error named it, or msg (an X
// event, or null) is its DestroyNotify.
[[nodiscard]] bool X11WindowGone(const SDL_SysWMmsg* msg = nullptr);

// The file descriptor of the window's connection to the X server; -1 when
// SDL does not say.
[[nodiscard]] int X11ConnectionOf(SDL_Window* window);

// True when a window manager that follows the desktop conventions (EWMH)
// runs on the window's screen: only one carries out a fullscreen request.
[[nodiscard]] bool X11WindowManagerRuns(SDL_Window* window);

// The keys that were held as the window got the keyboard, followed through
// the X events SDL passes on: the server's map of held keys that follows a
// FocusIn names them. SDL marks only the modifiers among them as held, so
// the server's repeats of any other key would reach the program as presses.
class X11HeldKeys {
 public:
  // Takes the X event in msg; true when it is a press or release of a key
  // held since the focus came (the SDL key event made of it follows it,
  // before the next X event). Such a key's release ends its being held.
  [[nodiscard]] bool HeldSinceFocus(const SDL_SysWMmsg& msg);

 private:
  std::bitset<256> held_;     // by X key code: held since the focus came
  std::bitset<256> pressed_;  // by X key code: pressed while the window had the focus
  bool focus_came_ = false;   // the last event was a FocusIn
};

}  // namespace display
