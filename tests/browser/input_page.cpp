// A program of the browser build for the page test of input: it goes into
// graphics mode and writes what it gets on standard output, a line each.
// By RASTER_TEST_INPUT:
//   events (or unset)  handles closing itself and takes events from the queue
//                      until the close request: "down X Y B", "up X Y B",
//                      "wheel X Y STEPS", "keydown SS CC", "pad P connected",
//                      "pad P button B down", "pad P axis A VALUE", "pad P gone",
//                      then "close"
//   line               reads one line (ReadLine): "line TEXT"
//   wait               "ready", then 3 s of WaitEvent that nothing wakes: "timeout SLEEPS", how many
//                      times the page's wait slept on a timer meanwhile; then as events
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <raster/raster.h>

namespace {

void say(const std::string& text) { std::printf("%s\n", text.c_str()); std::fflush(stdout); }

void events() {
  services::HandleWindowClose();
  for (;;) {
    const std::optional<services::Event> e = services::WaitEvent(-1);
    if (!e) return say("none");
    const std::string at = std::to_string(e->x) + " " + std::to_string(e->y);
    switch (e->type) {
      case services::EventType::kMouseButtonDown: say("down " + at + " " + std::to_string(e->button)); break;
      case services::EventType::kMouseButtonUp: say("up " + at + " " + std::to_string(e->button)); break;
      case services::EventType::kMouseWheel: say("wheel " + at + " " + std::to_string(e->wheel)); break;
      case services::EventType::kKeyDown: {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X", e->scan, e->key.character);
        say(std::string("keydown ") + text);
        break;
      }
      case services::EventType::kGamepadConnected: say("pad " + std::to_string(e->pad) + " connected"); break;
      case services::EventType::kGamepadDisconnected: say("pad " + std::to_string(e->pad) + " gone"); break;
      case services::EventType::kGamepadButtonDown:
      case services::EventType::kGamepadButtonUp:
        say("pad " + std::to_string(e->pad) + " button " + std::to_string(e->control) +
            (e->type == services::EventType::kGamepadButtonDown ? " down" : " up"));
        break;
      case services::EventType::kGamepadAxis:
        say("pad " + std::to_string(e->pad) + " axis " + std::to_string(e->control) + " " + std::to_string(e->value));
        break;
      case services::EventType::kCloseRequest: return say("close");
      default: break;
    }
  }
}

// How many times the program's wait has slept on a timer.
int sleeps() { return EM_ASM_INT({ return Module.rasterSleeps || 0; }); }

void timed_wait() {
  say("ready");
  const int before = sleeps();
  const int64_t start = services::Milliseconds();
  for (int64_t left = 3000; left > 0; left = 3000 - (services::Milliseconds() - start)) {
    const std::optional<services::Event> e = services::WaitEvent(static_cast<int32_t>(left));
    if (!e) break;
    if (e->type != services::EventType::kMouseMotion && e->type != services::EventType::kFocusGained &&
        e->type != services::EventType::kFocusLost)
      return say("woken by an event of type " + std::to_string(static_cast<int>(e->type)));
  }
  say("timeout " + std::to_string(sleeps() - before));
  events();
}

}  // namespace

int main() {
  services::EnableWindowDisplay();
  graphics::InitGraph();
  graphics::OutputToScreen();
  const char* mode = std::getenv("RASTER_TEST_INPUT");
  if (mode != nullptr && std::string_view(mode) == "line") {
    say("line " + services::ReadLine());
  } else if (mode != nullptr && std::string_view(mode) == "wait") {
    timed_wait();
  } else {
    events();
  }
  graphics::CloseGraph();
  return 0;
}
