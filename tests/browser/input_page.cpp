// A program of the browser build for the page test of input: it goes into
// graphics mode and writes what it gets on standard output, a line each.
// By RASTER_TEST_INPUT:
//   events (or unset)  handles closing itself and takes events from the queue
//                      until the close request: "down X Y B", "up X Y B",
//                      "wheel X Y STEPS", "keydown SS CC", "pad P connected",
//                      "pad P button B down", "pad P axis A VALUE", "pad P gone",
//                      then "close"
//   line               reads one line (ReadLine): "line TEXT"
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

}  // namespace

int main() {
  services::EnableWindowDisplay();
  graphics::InitGraph();
  graphics::OutputToScreen();
  const char* mode = std::getenv("RASTER_TEST_INPUT");
  if (mode != nullptr && std::string_view(mode) == "line") {
    say("line " + services::ReadLine());
  } else {
    events();
  }
  graphics::CloseGraph();
  return 0;
}
