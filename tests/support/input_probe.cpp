// A program for the input tests: it goes into graphics mode (in a window
// where one opens) and reports what it gets, one line each, on standard
// output, as the tests drive it.
//   input_probe keys N         ReadKey N times: "SS CC FF" (scan, character, shift flags), "none" for kNoKey
//   input_probe bios N         interrupt 16h AH = 00h N times: "AAAA" (AX)
//   input_probe mouse N        resets the driver ("reset AX BX"), then reports N presses and releases
//                              of the left button: "press X Y COUNT", "release X Y COUNT"; a key ends
//                              it early; last where the mouse is: "at X Y BUTTONS"
//   input_probe held SCAN      waits until the key with that scan code is held, then until it is
//                              let go: "down", "up"
//   input_probe animate        presents frame after frame until the window is closed
//   input_probe line           reads one line: "line TEXT"
//   input_probe pressed        KeyPressed once, then ReadKey: "pressed 0/1", then the key
//   input_probe error          ReadKey once, then stops with run-time error 100
//   input_probe frames N       presents N frames, frame k's row y in colour ((k + y) % 32, (3k + y) % 32, 7k % 32):
//                              "presented N"; then reads a line
//   input_probe text           writes two lines of grid text, then reads a key; a second key after a line drawn
// With --handle-close first, the program handles the close button itself and says "close requested".
// With INPUT_PROBE_REPORT=FILE the lines go to FILE instead, for a terminal that shows the screen.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <raster/display.h>
#include <raster/graphics.h>
#include "platform/console.h"
#include "platform/console_output.h"
#include "platform/bios_keyboard.h"
#include "platform/keyboard.h"
#include "platform/keyboard_interrupt.h"
#include "platform/mouse.h"
#include "platform/run_time_error.h"
#include "platform/standard_streams.h"

namespace {

void say(const std::string& text) {
  static std::FILE* const report = [] {
    const char* path = std::getenv("INPUT_PROBE_REPORT");
    return path != nullptr ? std::fopen(path, "w") : nullptr;
  }();
  if (report == nullptr) {
    platform::WriteStandardOutput(text + "\n");
    return;
  }
  std::fprintf(report, "%s\n", text.c_str());
  std::fflush(report);
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

void report_close() {
  if (platform::WindowCloseRequested()) say("close requested");
}

void keys(int count) {
  for (int k = 0; k < count; ++k) {
    const platform::Key key = platform::ReadKey();
    if (key == platform::kNoKey) {
      say("none");
      report_close();
      return;
    }
    say(hex(key.scan, 2) + " " + hex(key.character, 2) + " " + hex(platform::ShiftState(), 2));
  }
}

void bios(int count) {
  for (int k = 0; k < count; ++k) {
    platform::Registers regs{.ax = 0x0000};
    platform::Int16(regs);
    say(hex(regs.ax, 4));
    if (regs.ax == 0) return;
  }
}

void mouse(int count) {
  platform::Registers reset{.ax = 0x0000};
  platform::Int33(reset);
  say("reset " + hex(reset.ax, 4) + " " + hex(reset.bx, 4));
  platform::Registers show{.ax = 0x0001};
  platform::Int33(show);
  // Press and release counts of the left button, as a program polling the
  // driver sees a click that came and went between two of its looks.
  for (int k = 0; k < count && !platform::KeyAvailable();) {
    for (const uint16_t function : {uint16_t{0x0005}, uint16_t{0x0006}}) {
      platform::Registers counts{.ax = function, .bx = 0};
      platform::Int33(counts);
      if (counts.bx == 0) continue;
      say(std::string(function == 0x0005 ? "press " : "release ") + std::to_string(counts.cx) + " " +
          std::to_string(counts.dx) + " " + std::to_string(counts.bx));
      ++k;
    }
    platform::Delay(5);
  }
  const platform::MouseState now = platform::Mouse();
  say("at " + std::to_string(now.x) + " " + std::to_string(now.y) + " " + std::to_string(now.buttons));
}

void held(uint8_t scan) {
  while (!platform::KeyDown(scan)) platform::Delay(5);
  say("down");
  while (platform::KeyDown(scan)) platform::Delay(5);
  say("up");
}

void animate() {
  for (int32_t frame = 0;; ++frame) {
    graphics::SetColor(frame % 32, 0, 0);
    graphics::DrawHLine(frame % 480, 0, 639);
    graphics::OutputToScreen();
    if (platform::WindowCloseRequested()) {
      say("close requested");
      return;
    }
  }
}

void frames(int count) {
  for (int k = 0; k < count; ++k) {
    for (int32_t y = 0; y < graphics::kScreenHeight; ++y) {
      graphics::SetColor((k + y) % 32, (3 * k + y) % 32, 7 * k % 32);
      graphics::DrawHLine(y, 0, graphics::kScreenWidth - 1);
    }
    graphics::OutputToScreen();
  }
  say("presented " + std::to_string(count));
  static_cast<void>(platform::ReadLine());
}

void text() {
  graphics::InitTextBuiltIn();
  graphics::TextColor(31, 31, 0);
  graphics::GotoXY(1, 1);
  graphics::WriteS("Hello from the grid");
  graphics::TextColor(31, 31, 31);
  graphics::TextBackground(0, 0, 31);
  graphics::GotoXY(30, 30);
  graphics::WriteS("\xC9\xCD\xBB 100% \x01");
  graphics::OutputToScreen();
  static_cast<void>(platform::ReadKey());
  graphics::SetColor(31, 0, 0);
  graphics::DrawLine(0, 100, 639, 300);
  graphics::OutputToScreen();
  static_cast<void>(platform::ReadKey());
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareStandardStreams();
  platform::SetProgramName(argv[0] != nullptr ? argv[0] : "");
  services::EnableWindowDisplay();
  int first = 1;
  if (argc > first && std::string_view(argv[first]) == "--handle-close") {
    platform::HandleWindowClose();
    ++first;
  }
  const std::string_view mode = argc > first ? argv[first] : "";
  const int number = argc > first + 1 ? std::atoi(argv[first + 1]) : 1;
  graphics::ResetDefaults();
  graphics::InitGraph();
  graphics::OutputToScreen();
  if (mode == "keys") keys(number);
  if (mode == "bios") bios(number);
  if (mode == "mouse") mouse(number);
  if (mode == "held") held(static_cast<uint8_t>(std::strtol(argv[first + 1], nullptr, 16)));
  if (mode == "animate") animate();
  if (mode == "frames") frames(number);
  if (mode == "text") text();
  if (mode == "line") {
    say("line " + platform::ReadLine());
    report_close();
  }
  if (mode == "error") {
    static_cast<void>(platform::ReadKey());
    platform::RunTimeError(100, "stopped by the test");
  }
  if (mode == "pressed") {
    say(std::string("pressed ") + (platform::KeyWaiting() ? "1" : "0"));
    keys(1);
  }
  graphics::CloseGraph();
  return 0;
}
