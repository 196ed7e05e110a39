// A program of known pictures for the capture tests, presented on the
// immediate retrace, so that every retrace wait is one refresh and the
// pictures' times are the same in every run: the cleared screen of the mode
// set (refresh 0), a red screen (present 1, refresh 1), a white square on
// it (present 2, refresh 2), the same picture again (presents 3 to 5,
// refreshes 3 to 5), a gradient of more than 256 colours in a 256 x 256 square
// (present 6, refresh 6), then ten retrace waits without a present before
// the program ends (the last retrace is refresh 16).
#include <cstdint>

#include <raster/display.h>
#include <raster/graphics.h>

int main() {
  namespace g = graphics;
  services::SetRetraceTiming(services::RetraceTiming::kImmediate);
  g::InitTextBuiltIn();
  g::InitGraph();
  for (auto& row : g::Buf) row.fill(0xF800);
  g::OutputToScreen();
  for (int y = 100; y < 140; ++y)
    for (int x = 200; x < 260; ++x) g::Buf[static_cast<size_t>(y)][static_cast<size_t>(x)] = 0xFFFF;
  for (int i = 0; i < 4; ++i) g::OutputToScreen();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      g::Buf[static_cast<size_t>(y + 200)][static_cast<size_t>(x + 300)] =
          static_cast<g::tColor>((x / 8) << 11 | (y / 4) << 5 | ((x + y) / 16 % 32));
  g::OutputToScreen();
  for (int i = 0; i < 10; ++i) g::Sync();
  g::CloseGraph();
  return 0;
}
