// An outside program built against the installed package: it starts the
// graphics unit (which loads font.ftb from the current directory), draws a
// white span, presents it, reads one line and prints what the frame buffer
// and the screen hold at the span's end, then the line.
#include <array>
#include <cstdio>
#include <string>

#include "graphics/graphics.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/run_time_error.h"
#include "time/timing.h"
#if RASTER_HAVE_WINDOW
#include "platform/window.h"
#endif

int main(int /*argc*/, char** argv) {
  platform::SetProgramName(argv[0]);
#if RASTER_HAVE_WINDOW
  platform::EnableWindowDisplay();
#endif
  timing::Time0 = 0;
  graphics::StartGraphicsUnit();
  graphics::InitGraph();
  graphics::SetColor(31, 31, 31);
  graphics::DrawHLine(5, 0, 9);
  graphics::OutputToScreen();
  static std::array<uint16_t, platform::kScreenPixels> screen;
  platform::CopyScreen(screen);
  const std::string line = platform::ReadLine();
  graphics::CloseGraph();
  std::printf("%04X %04X %04X %s\n", graphics::GetPixel(9, 5), screen[5 * 640 + 9], screen[5 * 640 + 10],
              line.c_str());
  return 0;
}
