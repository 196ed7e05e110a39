#include "window/sdl/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "display/display.h"

namespace display {
namespace {

// Xlib's handler of a broken connection must not return.
int on_broken_connection(::Display* /*connection*/) { DisplayLost("the connection to the X server broke"); }

// The program's window, and whether another client destroyed it: then every
// call that names it fails, SDL's own included, and those errors only say
// that the window is gone.
::Window watched_window = 0;
bool window_gone = false;
int (*previous_error_handler)(::Display*, XErrorEvent*) = nullptr;

int on_error(::Display* connection, XErrorEvent* error) {
  if (watched_window != 0 && error->resourceid == watched_window) {
    window_gone = true;
    return 0;
  }
  return previous_error_handler != nullptr ? previous_error_handler(connection, error) : 0;
}

}  // namespace

bool X11ServerAnswers(std::chrono::milliseconds limit, std::string& error) {
  EndProgramWhenX11ConnectionBreaks();
  // The connection is tried on a thread of its own, so that a server that
  // accepts it and then never answers holds only that thread, which is left
  // behind; nothing else uses Xlib meanwhile.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> answered = answer->get_future();
  std::thread([answer] {
    ::Display* connection = ::XOpenDisplay(nullptr);
    if (connection != nullptr) ::XCloseDisplay(connection);
    answer->set_value(connection != nullptr);
  }).detach();
  const char* name = std::getenv("DISPLAY");
  const std::string server = std::string("the X server ") + (name != nullptr ? name : "");
  if (answered.wait_for(limit) != std::future_status::ready) {
    error = server + " does not answer";
    return false;
  }
  if (!answered.get()) {
    error = "cannot reach " + server;
    return false;
  }
  return true;
}

void EndProgramWhenX11ConnectionBreaks() { ::XSetIOErrorHandler(on_broken_connection); }

void WatchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  watched_window = info.info.x11.window;
  if (previous_error_handler == nullptr) previous_error_handler = ::XSetErrorHandler(on_error);
}

bool X11WindowGone(const SDL_SysWMmsg* msg) {
  if (msg != nullptr && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
      msg->msg.x11.event.xdestroywindow.window == watched_window)
    window_gone = true;
  return window_gone;
}

// Such a manager names its check window in a property of the root window.
bool X11WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* connection = info.info.x11.display;
  const Atom check = ::XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const int status = ::XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &left, &value);
  const bool runs = status == Success && type == XA_WINDOW && items == 1;
  if (value != nullptr) ::XFree(value);
  return runs;
}

// The server sends the map after every FocusIn and EnterNotify; only the
// one after a FocusIn says what was held for another window, less what was
// pressed here (a FocusIn also ends a grab of the window manager's).
bool X11HeldKeys::HeldSinceFocus(const SDL_SysWMmsg& msg) {
  if (msg.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = msg.msg.x11.event;
  const bool after_focus = focus_came_;
  focus_came_ = event.type == FocusIn;
  switch (event.type) {
    case FocusOut:
      held_.reset();
      pressed_.reset();
      return false;
    case KeymapNotify:
      if (!after_focus) return false;
      for (size_t code = 8; code < held_.size(); ++code)
        held_[code] = (event.xkeymap.key_vector[code / 8] >> (code % 8) & 1) != 0 && !pressed_[code];
      return false;
    case KeyPress:
    case KeyRelease: {
      const size_t code = event.xkey.keycode & 0xFF;
      const bool down = event.type == KeyPress;
      if (held_[code]) {
        if (!down) held_[code] = false;
        return true;
      }
      pressed_[code] = down;
      return false;
    }
    default:
      return false;
  }
}

int X11ConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace display
