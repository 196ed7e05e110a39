// Linking the window library is asking for the window: this file registers
// it at start-up, so graphics mode can open a window without a call of
// services::EnableWindowDisplay (which still works, and does the same). A
// static library's file is linked only when something refers to it, so the
// window target asks the link for raster_window_linked (-u), in every way
// of using it: the CMake target, the installed package and raster-window.pc.
#include <raster/display.h>

extern "C" {
extern const int raster_window_linked;
const int raster_window_linked = 1;
}

namespace {

const bool registered = (services::EnableWindowDisplay(), true);

}  // namespace
