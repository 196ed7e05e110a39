// An outside program built against the installed package, through the one
// include <raster/raster.h>: it starts the
// graphics unit (which loads font.ftb from the current directory), draws a
// white span, presents it, reads one line and prints what the frame buffer
// and the screen hold at the span's end, then the line. It has folders
// graphics/ and platform/ of its own on its include path, whose headers must
// not shadow the library's.
#include <cstddef>
#include <cstdio>
#include <string>

#include <raster/raster.h>

int main(int /*argc*/, char** argv) {
  services::SetProgramName(argv[0]);
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();
#endif
  timing::Time0 = 0;
  graphics::StartGraphicsUnit();
  graphics::InitGraph();
  graphics::SetColor(31, 31, 31);
  graphics::DrawHLine(5, 0, 9);
  graphics::OutputToScreen();
  // Video memory holds each pixel's low byte first.
  const auto screen_bytes = services::ScreenBytes();
  const auto screen = [&screen_bytes](size_t k) {
    return static_cast<unsigned>(screen_bytes[2 * k]) | static_cast<unsigned>(screen_bytes[2 * k + 1]) << 8;
  };
  const std::string line = services::ReadLine();
  graphics::CloseGraph();
  std::printf("%04X %04X %04X %s\n", graphics::GetPixel(9, 5), screen(5 * 640 + 9), screen(5 * 640 + 10),
              line.c_str());
  return 0;
}
