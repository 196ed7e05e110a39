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
//   input_probe events N       takes N events from the queue (WaitEvent), motion and focus left out:
//                              "keydown SS CC", "keyup SS", "down X Y B", "up X Y B", "wheel X Y STEPS", "close"
//                              (which ends it)
//   input_probe clicks N       resets the driver ("reset AX BX"), waits in the queue for N releases of a
//                              button, then asks function 0005h: "queue DOWNS UPS", "presses COUNT X Y"
//   input_probe wheel N        resets the driver, asks for the wheel (0011h: "wheel AX CX"), waits for N
//                              wheel events: "queue STEPS", then function 0003h: "bh STEPS"
//   input_probe wait MS        "ready", then waits up to MS for an event other than motion and the
//                              focus: what woke it ("keydown SS CC", ..., "timeout") and the
//                              processor time the wait took: "cpu MICROSECONDS", and how many times
//                              the program's one wait ended meanwhile: "wakes COUNT"
//   input_probe pad            (with SDL) attaches one of SDL's virtual joysticks as a game controller,
//                              presses A, moves the left stick right and up and pulls the right trigger,
//                              then detaches it: the queue's pad events ("connected P", "button P B down",
//                              "axis P A VALUE", "button P B up", "disconnected P"), then the game port
//                              while held: "port AL AX BX CX DX" and the state "state BUTTONS LX LY RT"
//   input_probe pad-wait MS FIFO
//                              (with SDL) "ready", then waits for an event while a thread of its own, once
//                              a line can be read from FIFO, attaches one of SDL's virtual joysticks:
//                              "connected P"; then waits up to MS with the pad connected for anything but
//                              motion and the focus: "timeout" (or what came), "cpu MICROSECONDS",
//                              "wakes COUNT"
// With --handle-close first, the program handles the close button itself and says "close requested".
// With --after-focus first (after --handle-close), it waits until its window has the keyboard: "focused".
// With INPUT_PROBE_REPORT=FILE the lines go to FILE instead, for a terminal that shows the screen.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#ifdef RASTER_PROBE_VIRTUAL_PAD
#include <SDL.h>
#endif

#include <raster/display.h>
#include <raster/graphics.h>
#include "platform/console.h"
#include "platform/console_output.h"
#include "platform/gamepads.h"
#include "platform/bios_keyboard.h"
#include "platform/keyboard.h"
#include "platform/keyboard_interrupt.h"
#include "platform/mouse.h"
#include "platform/run_time_error.h"
#include "platform/standard_streams.h"
#include "platform/wait.h"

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

// An event as a line; nothing for motion and the focus.
std::optional<std::string> event_line(const platform::Event& e) {
  using platform::EventType;
  const std::string at = std::to_string(e.x) + " " + std::to_string(e.y);
  switch (e.type) {
    case EventType::kKeyDown: return "keydown " + hex(e.scan, 2) + " " + hex(e.key.character, 2);
    case EventType::kKeyUp: return "keyup " + hex(e.scan, 2);
    case EventType::kMouseButtonDown: return "down " + at + " " + std::to_string(e.button);
    case EventType::kMouseButtonUp: return "up " + at + " " + std::to_string(e.button);
    case EventType::kMouseWheel: return "wheel " + at + " " + std::to_string(e.wheel);
    case EventType::kCloseRequest: return "close";
    default: return std::nullopt;
  }
}

void events(int count) {
  for (int k = 0; k < count;) {
    const std::optional<platform::Event> event = platform::WaitEvent(-1);
    if (!event) {
      say("none");
      return;
    }
    if (const std::optional<std::string> line = event_line(*event)) {
      say(*line);
      ++k;
    }
    if (event->type == platform::EventType::kCloseRequest) return;
  }
}

void reset_mouse() {
  platform::Registers reset{.ax = 0x0000};
  platform::Int33(reset);
  say("reset " + hex(reset.ax, 4) + " " + hex(reset.bx, 4));
}

void clicks(int count) {
  reset_mouse();
  int downs = 0;
  int ups = 0;
  while (ups < count) {
    const std::optional<platform::Event> event = platform::WaitEvent(-1);
    if (!event) return;
    if (event->type == platform::EventType::kMouseButtonDown) ++downs;
    if (event->type == platform::EventType::kMouseButtonUp) ++ups;
  }
  say("queue " + std::to_string(downs) + " " + std::to_string(ups));
  platform::Registers presses{.ax = 0x0005, .bx = 0};
  platform::Int33(presses);
  say("presses " + std::to_string(presses.bx) + " " + std::to_string(presses.cx) + " " + std::to_string(presses.dx));
}

void wheel(int count) {
  reset_mouse();
  platform::Registers ask{.ax = 0x0011};
  platform::Int33(ask);
  say("wheel " + hex(ask.ax, 4) + " " + hex(ask.cx, 4));
  int steps = 0;
  for (int k = 0; k < count;) {
    const std::optional<platform::Event> event = platform::WaitEvent(-1);
    if (!event) return;
    if (event->type != platform::EventType::kMouseWheel) continue;
    steps += event->wheel;
    ++k;
  }
  say("queue " + std::to_string(steps));
  platform::Registers position{.ax = 0x0003};
  platform::Int33(position);
  say("bh " + std::to_string(static_cast<int8_t>(position.bx >> 8)));
}

// The processor time the process has used, user and system.
int64_t processor_microseconds() {
#ifdef _WIN32
  FILETIME created, ended, system, user;
  if (GetProcessTimes(GetCurrentProcess(), &created, &ended, &system, &user) == 0) return 0;
  const auto ticks = [](const FILETIME& t) { return int64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
  return (ticks(system) + ticks(user)) / 10;  // 100 ns ticks
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (int64_t{usage.ru_utime.tv_sec} + usage.ru_stime.tv_sec) * 1'000'000 + usage.ru_utime.tv_usec +
         usage.ru_stime.tv_usec;
#endif
}

// Waits up to ms for an event that the test makes, taking the window's own
// (its focus, the pointer) meanwhile.
void wait_for_event(int32_t ms, bool ready = true) {
  if (ready) say("ready");
  const uint64_t rounds = platform::WaitRounds();
  const int64_t before = processor_microseconds();
  const int64_t start = platform::Milliseconds();
  std::string woken = "timeout";
  for (int64_t left = ms; left > 0; left = ms - (platform::Milliseconds() - start)) {
    const std::optional<platform::Event> event = platform::WaitEvent(static_cast<int32_t>(left));
    if (!event) break;
    if (const std::optional<std::string> line = event_line(*event)) {
      woken = *line;
      break;
    }
  }
  const int64_t used = processor_microseconds() - before;
  const uint64_t wakes = platform::WaitRounds() - rounds;
  say(woken);
  say("cpu " + std::to_string(used));
  say("wakes " + std::to_string(wakes));
}

#ifdef RASTER_PROBE_VIRTUAL_PAD
// The queue's events up to and including one of type last, pad events as lines.
void say_pad_events_until(platform::EventType last) {
  using platform::EventType;
  for (;;) {
    const std::optional<platform::Event> e = platform::WaitEvent(-1);
    if (!e) return;
    const std::string pad = std::to_string(e->pad);
    switch (e->type) {
      case EventType::kGamepadConnected: say("connected " + pad); break;
      case EventType::kGamepadDisconnected: say("disconnected " + pad); break;
      case EventType::kGamepadButtonDown: say("button " + pad + " " + std::to_string(e->control) + " down"); break;
      case EventType::kGamepadButtonUp: say("button " + pad + " " + std::to_string(e->control) + " up"); break;
      case EventType::kGamepadAxis:
        say("axis " + pad + " " + std::to_string(e->control) + " " + std::to_string(e->value));
        break;
      default: break;
    }
    if (e->type == last) return;
  }
}

// The virtual pad attached by another thread, once the test says, while
// this one waits; then a wait with the pad connected.
void pad_wait(int32_t ms, const char* fifo) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return say(std::string("no joysticks: ") + SDL_GetError());
  std::thread attacher([fifo] {
    if (std::FILE* go = std::fopen(fifo, "r")) {
      static_cast<void>(std::fgetc(go));
      std::fclose(go);
    }
    SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                              SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
  });
  say("ready");
  for (;;) {
    const std::optional<platform::Event> e = platform::WaitEvent(-1);
    if (!e) break;
    if (e->type == platform::EventType::kGamepadConnected) {
      say("connected " + std::to_string(e->pad));
      break;
    }
  }
  attacher.join();
  wait_for_event(ms, false);
}

void virtual_pad() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return say(std::string("no joysticks: ") + SDL_GetError());
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
  SDL_Joystick* joystick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
  if (joystick == nullptr) return say(std::string("no virtual joystick: ") + SDL_GetError());
  say_pad_events_until(platform::EventType::kGamepadConnected);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  say_pad_events_until(platform::EventType::kGamepadButtonDown);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  say_pad_events_until(platform::EventType::kGamepadAxis);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  say_pad_events_until(platform::EventType::kGamepadAxis);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  say_pad_events_until(platform::EventType::kGamepadAxis);
  platform::Registers port{.ax = 0x8400, .dx = 0x0000};
  platform::Int15(port);
  const unsigned switches = port.ax & 0xFF;
  platform::Int15(port = {.ax = 0x8400, .dx = 0x0001});
  say("port " + hex(switches, 2) + " " + std::to_string(port.ax) + " " + std::to_string(port.bx) + " " +
      std::to_string(port.cx) + " " + std::to_string(port.dx));
  const platform::GamepadState state = platform::Gamepad(0);
  say("state " + hex(state.buttons, 4) + " " + std::to_string(state.axes[platform::pad::kLeftX]) + " " +
      std::to_string(state.axes[platform::pad::kLeftY]) + " " + std::to_string(state.axes[platform::pad::kRightTrigger]));
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
  say_pad_events_until(platform::EventType::kGamepadDisconnected);
}
#endif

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
  const bool after_focus = argc > first && std::string_view(argv[first]) == "--after-focus";
  if (after_focus) ++first;
  const std::string_view mode = argc > first ? argv[first] : "";
  const int number = argc > first + 1 ? std::atoi(argv[first + 1]) : 1;
  graphics::ResetDefaults();
  graphics::InitGraph();
  graphics::OutputToScreen();
  if (after_focus) {
    for (std::optional<platform::Event> e; (e = platform::WaitEvent(-1)) && e->type != platform::EventType::kFocusGained;) {
    }
    say("focused");
  }
  if (mode == "keys") keys(number);
  if (mode == "bios") bios(number);
  if (mode == "mouse") mouse(number);
  if (mode == "held") held(static_cast<uint8_t>(std::strtol(argv[first + 1], nullptr, 16)));
  if (mode == "animate") animate();
  if (mode == "frames") frames(number);
  if (mode == "text") text();
  if (mode == "events") events(number);
  if (mode == "clicks") clicks(number);
  if (mode == "wheel") wheel(number);
  if (mode == "wait") wait_for_event(number);
#ifdef RASTER_PROBE_VIRTUAL_PAD
  if (mode == "pad") virtual_pad();
  if (mode == "pad-wait" && argc > first + 2) pad_wait(number, argv[first + 2]);
#endif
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
