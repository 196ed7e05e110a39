// The animation that the terminal display's frame rate inside tmux is
// measured with (terminal_bench.cpp runs it in a tmux pane): a frame that
// changes at every refresh of the emulated 60 Hz adapter, bars in eight
// colours with a red block moving 8 pixels a frame over them, or with a
// third argument "every-cell", the bars' colours changing at every refresh
// so that every cell changes; for the refreshes that the argument after the
// output file says (180 if none). At the end it writes "REFRESHES SENT MILLISECONDS" to the file,
// whole (through a temporary file), where SENT is the frames the terminal
// display sent and MILLISECONDS the wall time the refreshes took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <raster/raster.h>
#include "display/display.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT [REFRESHES]\n", argv[0]);
    return 2;
  }
  const int refreshes = argc > 2 ? std::atoi(argv[2]) : 180;
  const bool every_cell = argc > 3 && std::string(argv[3]) == "every-cell";
  services::PrepareStandardStreams();
  graphics::InitGraph();
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < refreshes; ++k) {
    for (int bar = 0; bar < 8; ++bar) {
      const int32_t shade = every_cell ? k % 8 : 0;
      graphics::SetColor((bar & 1 ? 23 : 0) + shade, (bar & 2 ? 47 : 0) + 2 * shade, (bar & 4 ? 23 : 0) + shade);
      graphics::Bar(80 * bar, 0, 80 * bar + 79, 479);
    }
    graphics::SetColor(31, 0, 0);
    const int32_t x = 8 * (k % 72);
    graphics::Bar(x, 200, x + 63, 279);
    graphics::OutputToScreen();  // waits for the refresh, then copies the frame in
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  const uint64_t sent = display::TerminalFramesSent();
  graphics::CloseGraph();
  const std::string temporary = std::string(argv[1]) + ".part";
  std::ofstream(temporary) << refreshes << ' ' << sent << ' ' << elapsed.count() << '\n';
  std::filesystem::rename(temporary, argv[1]);
  return 0;
}
