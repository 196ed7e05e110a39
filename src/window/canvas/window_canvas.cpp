// The emulated screen on a web page's canvas, the window of the browser build:
// the page's <canvas id="screen"> of 640 x 480 shows video memory, each
// 5:6:5 pixel widened by bit replication as the window and the snapshots do
// (the page scales the canvas by whole steps, with pixelated rendering).
// Every key pressed or released on the page goes to the emulated keyboard by
// its set-1 code (browser_keys.h), except F12, which downloads a PNG of the
// screen unless the program keeps the key (LeaveWindowKeysToProgram). The
// program's waits give the page its thread back (platform/wait.h), so
// what is shown here is painted at the browser's next frame.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "window/canvas/browser_keys.h"
#include "display/display.h"
#include "png/rgb565.h"
#include "display/snapshot.h"
#include <raster/display.h>
#include "window/window_policy.h"
#include "platform/adapter.h"
#include "platform/bios_keyboard.h"
#include "platform/event_queue.h"
#include "platform/run_time_error.h"

// Finds the page's canvas and listens for its keys; 0 when there is no page
// (node) or no canvas on it. The keys wait in a queue on the module until a
// wait takes them; the page's own keys (F5, Ctrl+R) are left to it.
EM_JS(int, canvas_open, (), {
  if (typeof document != 'object') return 0;
  const canvas = document.getElementById('screen');
  if (!canvas) return 0;
  const context = canvas.getContext('2d');
  Module.rasterCanvas = canvas;
  Module.rasterContext = context;
  Module.rasterImage = context.createImageData(640, 480);
  Module.rasterKeys = [];
  const queue = (event, down) => {
    if (event.code == 'F5' || (event.ctrlKey && event.code == 'KeyR')) return;
    Module.rasterKeys.push({code: event.code, down: down});
    event.preventDefault();
  };
  Module.rasterKeyDown = (event) => queue(event, true);
  Module.rasterKeyUp = (event) => queue(event, false);
  Module.rasterBlur = () => Module.rasterKeys.push({code: "", down: false});
  Module.rasterFocus = () => Module.rasterKeys.push({code: "", down: true});
  window.addEventListener('keydown', Module.rasterKeyDown);
  window.addEventListener('keyup', Module.rasterKeyUp);
  window.addEventListener('blur', Module.rasterBlur);
  window.addEventListener('focus', Module.rasterFocus);
  return 1;
});

// Stops listening; the canvas keeps the last picture.
EM_JS(void, canvas_close, (), {
  window.removeEventListener('keydown', Module.rasterKeyDown);
  window.removeEventListener('keyup', Module.rasterKeyUp);
  window.removeEventListener('blur', Module.rasterBlur);
  window.removeEventListener('focus', Module.rasterFocus);
  Module.rasterKeys = [];
});

// Puts 640 x 480 RGBA pixels on the canvas and counts the pictures shown.
EM_JS(void, canvas_paint, (const uint8_t* rgba), {
  Module.rasterImage.data.set(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4));
  Module.rasterContext.putImageData(Module.rasterImage, 0, 0);
  Module.rasterPictures = (Module.rasterPictures || 0) + 1;
});

// The next key into code (a KeyboardEvent.code, empty when the page got or
// lost the keyboard): 1 pressed (got), 0 released (lost), -1 when none waits.
EM_JS(int, canvas_next_key, (char* code, int size), {
  if (!Module.rasterKeys || Module.rasterKeys.length == 0) return -1;
  const key = Module.rasterKeys.shift();
  stringToUTF8(key.code, code, size);
  return key.down ? 1 : 0;
});

// Offers the file at path in the module's file system as a download named
// name, then removes it.
EM_JS(void, canvas_download, (const char* path, const char* name), {
  const file = UTF8ToString(path);
  const blob = new Blob([FS.readFile(file)], {type: 'image/png'});
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = UTF8ToString(name);
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  FS.unlink(file);
});

namespace display {
namespace {

using graphics::kScreenBytes;
using graphics::kScreenPixels;
using platform::WaitClock;

// The canvas's bytes in memory order: red, green, blue, alpha.
[[nodiscard]] constexpr uint32_t canvas_pixel(uint16_t p) {
  constexpr uint32_t kOpaque = 0xFF000000u;
  return kOpaque | uint32_t{Blue8(p)} << 16 | uint32_t{Green8(p)} << 8 | Red8(p);
}
static_assert(canvas_pixel(0xFFDF) == 0xFFFFFBFFu && canvas_pixel(0x001F) == 0xFFFF0000u);

// The screen as the snapshot writes it, downloaded by the page.
void download_screenshot() {
  const std::string name = ScreenshotName();
  const std::string path = "/" + name;
  std::string error;
  if (WritePng(path, platform::ScreenBytes(), error)) {
    canvas_download(path.c_str(), name.c_str());
    std::fprintf(stderr, "%s: screenshot downloaded as %s\n", platform::ProgramName().c_str(), name.c_str());
  } else {
    std::fprintf(stderr, "%s: screenshot failed: %s\n", platform::ProgramName().c_str(), error.c_str());
  }
}

class Canvas final : public Display {
 public:
  ~Canvas() override {
    platform::ReleaseAllKeys();
    canvas_close();
  }

  void Show(std::span<const std::byte, kScreenBytes> screen) override {
    for (size_t i = 0; i < kScreenPixels; ++i) {
      uint16_t pixel;
      std::memcpy(&pixel, screen.data() + 2 * i, sizeof pixel);
      rgba_[i] = canvas_pixel(pixel);
    }
    canvas_paint(reinterpret_cast<const uint8_t*>(rgba_.data()));
  }

  // The keys come while the program waits, which is when the browser runs:
  // the wait sleeps for them (platform::SleepFor) and looks again.
  void HandleEvents(WaitClock::duration timeout) override {
    TakeKeys();
    if (timeout <= WaitClock::duration::zero()) return;
    platform::SleepFor(std::min<WaitClock::duration>(timeout, kKeyLook));
    TakeKeys();
  }

  [[nodiscard]] bool HasEvents() const override { return true; }

 private:
  // How often a long wait looks for keys.
  static constexpr std::chrono::milliseconds kKeyLook{10};

  static void TakeKeys() {
    std::array<char, 32> code{};
    for (int down; (down = canvas_next_key(code.data(), static_cast<int>(code.size()))) >= 0;) {
      const std::string_view name(code.data());
      if (name.empty() && down != 0) {
        platform::PushEvent({.type = platform::EventType::kFocusGained});
      } else if (name.empty()) {
        platform::ReleaseAllKeys();
        platform::PushEvent({.type = platform::EventType::kFocusLost});
      } else if (const std::optional<Set1Code> set1 = Set1CodeOfBrowserKey(name)) {
        // The page keeps fullscreen for the browser: of the window's keys it
        // takes only the screenshot, and the page's keys come without
        // modifiers.
        if (WindowKeyOf(set1->code, false, true) == WindowKey::kScreenshot) {
          if (down != 0) download_screenshot();
        } else {
          platform::KeyboardEvent(set1->code, set1->extended, down != 0);
        }
      }
    }
  }

  std::array<uint32_t, kScreenPixels> rgba_{};
};

std::unique_ptr<Display> open_canvas(const std::string& /*title*/, std::string& error) {
  if (canvas_open() == 0) {
    error = "no canvas: not on a web page with a <canvas id=\"screen\">";
    return nullptr;
  }
  return std::make_unique<Canvas>();
}

}  // namespace

}  // namespace display

namespace services {
using namespace display;

void EnableWindowDisplay() { RegisterWindowFactory(open_canvas); }

}  // namespace services

namespace display {


}  // namespace display
