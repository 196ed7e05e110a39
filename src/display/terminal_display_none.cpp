// Where the terminal shows no picture: the Windows console and the browser
// page, whose screen is the window or the canvas.
#include "display/display.h"

namespace display {

std::unique_ptr<Display> OpenTerminal(std::string& error) {
  error = "this system's terminal shows no picture";
  return nullptr;
}

uint64_t TerminalFramesSent() { return 0; }

}  // namespace display
