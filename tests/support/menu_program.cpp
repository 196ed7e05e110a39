// A small menu for the record and replay tests. It reads a name (a line of
// standard input), then shows four items: the arrows move the highlight,
// Enter chooses one, whose bar then grows in five steps a tenth of a second
// apart (Delay, timed with Milliseconds), and Esc ends it. Each choice is a
// line on standard output: the name, the item, the time its bar took; the
// first line is the time of day it started, as the stopwatch reads it.
#include <raster/raster.h>
#include <raster/timing.h>

#include <array>
#include <string>

namespace g = graphics;
namespace scan = services::scan;

namespace {

constexpr std::array<const char*, 4> kItems = {"New game", "Load game", "Settings", "Quit"};
constexpr int32_t kTop = 120, kRowHeight = 40, kLeft = 200, kBarLeft = 340;

void draw_menu(int chosen) {
  for (int k = 0; k < static_cast<int>(kItems.size()); ++k) {
    const int32_t y = kTop + k * kRowHeight;
    if (k == chosen) {
      g::SetColor(8, 16, 31);
    } else {
      g::SetColor(4, 4, 8);
    }
    for (int32_t row = y; row < y + 24; ++row) g::DrawHLine(row, kLeft, kBarLeft - 8);
    g::TextColor(31, 31, 31);
    g::TextBackground(k == chosen ? 8 : 4, k == chosen ? 16 : 4, k == chosen ? 31 : 8);
    g::GotoXY(kLeft / 8 + 2, y / 16 + 1);
    g::WriteS(kItems[static_cast<size_t>(k)]);
  }
}

// The chosen item's bar, one step wider a tenth of a second at a time.
int64_t grow_bar(int chosen) {
  const int64_t start = services::Milliseconds();
  const int32_t y = kTop + chosen * kRowHeight;
  g::SetColor(31, 20 - 5 * chosen, 0);
  for (int step = 1; step <= 5; ++step) {
    for (int32_t row = y + 4; row < y + 20; ++row) g::DrawHLine(row, kBarLeft, kBarLeft + step * 40 - 1);
    g::OutputToScreen();
    services::Delay(100);
  }
  return services::Milliseconds() - start;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
  g::StartGraphicsUnit();
  services::WriteStandardOutput("started at " + std::to_string(timing::SuperGetTime()) + "\n");
  const std::string name = services::ReadLine();
  g::InitGraph();
  int chosen = 0;
  for (;;) {
    draw_menu(chosen);
    g::OutputToScreen();
    const services::Key key = services::ReadKey();
    if (key == services::kNoKey || key.scan == scan::kEscape) break;
    const int count = static_cast<int>(kItems.size());
    if (key.scan == scan::kUp) chosen = (chosen + count - 1) % count;
    if (key.scan == scan::kDown) chosen = (chosen + 1) % count;
    if (key.character == '\r') {
      const int64_t took = grow_bar(chosen);
      services::WriteStandardOutput(name + " chose " + kItems[static_cast<size_t>(chosen)] + " in " +
                                    std::to_string(took) + " ms\n");
    }
  }
  g::CloseGraph();
  return 0;
}
