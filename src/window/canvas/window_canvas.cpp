// The emulated screen on a web page's canvas, the window of the browser build:
// the page's <canvas id="screen"> of 640 x 480 shows video memory, each
// 5:6:5 pixel widened by bit replication as the window and the snapshots do
// (the page scales the canvas by whole steps, with pixelated rendering).
// Every key pressed or released on the page goes to the emulated keyboard by
// its set-1 code (browser_keys.h), except F12, which downloads a PNG of the
// screen, and Shift+F12, which starts an animated capture and, pressed again,
// ends it and downloads its GIF, unless the program keeps the keys
// (LeaveWindowKeysToProgram); the
// pointer, its buttons and the wheel over the canvas go to the emulated
// mouse through the canvas's scale, and the page being left (pagehide) is
// the close request; so is its being hidden (visibilitychange), for a program
// that handles closing itself. The page's gamepads (the Gamepad API) are
// the emulated pads. The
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
#include "platform/gamepads.h"
#include "platform/input_queue.h"
#include "platform/mouse.h"
#include "platform/run_time_error.h"

// Finds the page's canvas and listens for its keys, its pointer and wheel,
// and the page's focus and end; 0 when there is no page (node) or no canvas
// on it. What comes waits in a queue on the module until a wait takes it;
// the page's own keys (F5, Ctrl+R) are left to it, and so are the keys typed
// into the page's text field (its standard input). Pointer positions are
// screen pixels: the canvas's place on the page scaled to 640 x 480. A key
// comes with its modifiers (1 Shift, 2 Ctrl, 4 Alt, 8 Meta) and whether it
// is the browser's repeat of a held key.
EM_JS(int, canvas_open, (), {
  if (typeof document != 'object') return 0;
  const canvas = document.getElementById('screen');
  if (!canvas) return 0;
  const context = canvas.getContext('2d');
  Module.rasterCanvas = canvas;
  Module.rasterContext = context;
  Module.rasterImage = context.createImageData(640, 480);
  Module.rasterInput = [];
  // What comes wakes the program's wait (platform/wait.h).
  const wake = () => { if (Module.rasterWakeUp) Module.rasterWakeUp(); };
  const push = (entry) => { Module.rasterInput.push(entry); wake(); };
  const key = (event, down) => {
    if (event.code == 'F5' || (event.ctrlKey && event.code == 'KeyR')) return;
    if (event.target && event.target.id == 'stdin') return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                      (event.metaKey ? 8 : 0);
    push({kind: down ? 1 : 0, code: event.code, values: [modifiers, event.repeat ? 1 : 0]});
    event.preventDefault();
  };
  const at = (event) => {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * 640 / box.width);
    const y = Math.floor((event.clientY - box.top) * 480 / box.height);
    return [Math.min(639, Math.max(0, x)), Math.min(479, Math.max(0, y))];
  };
  // The page's buttons 0, 1, 2 are left, middle, right; the mouse driver's
  // 0, 1, 2 are left, right, middle.
  const button = (event, down) => {
    const which = [0, 2, 1][event.button];
    if (which === undefined) return;
    if (down) canvas.setPointerCapture(event.pointerId);
    push({kind: 5, values: [which, down ? 1 : 0].concat(at(event))});
    event.preventDefault();
  };
  const listeners = [
    [window, 'keydown', (event) => key(event, true)],
    [window, 'keyup', (event) => key(event, false)],
    [window, 'blur', () => push({kind: 2})],
    [window, 'focus', () => push({kind: 3})],
    [canvas, 'pointermove', (event) => push({kind: 4, values: at(event)})],
    [canvas, 'pointerdown', (event) => button(event, true)],
    [canvas, 'pointerup', (event) => button(event, false)],
    [canvas, 'contextmenu', (event) => event.preventDefault()],
    [canvas, 'wheel', (event) => { push({kind: 6, values: [Math.sign(event.deltaY)].concat(at(event))});
                                   event.preventDefault(); }],
    [window, 'pagehide', () => push({kind: 7})],
    [document, 'visibilitychange', () => { if (document.visibilityState == 'hidden') push({kind: 8}); }],
    [window, 'gamepadconnected', wake],
  ];
  for (const entry of listeners) entry[0].addEventListener(entry[1], entry[2], {passive: false});
  Module.rasterListeners = listeners;
  return 1;
});

// Stops listening; the canvas keeps the last picture.
EM_JS(void, canvas_close, (), {
  for (const entry of Module.rasterListeners || []) entry[0].removeEventListener(entry[1], entry[2]);
  Module.rasterListeners = [];
  Module.rasterInput = [];
});

// Puts 640 x 480 RGBA pixels on the canvas and counts the pictures shown.
EM_JS(void, canvas_paint, (const uint8_t* rgba), {
  Module.rasterImage.data.set(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4));
  Module.rasterContext.putImageData(Module.rasterImage, 0, 0);
  Module.rasterPictures = (Module.rasterPictures || 0) + 1;
});

// Looks at the page's gamepads (the Gamepad API, in its standard mapping)
// and queues what changed since the last look: a pad come or gone, a
// button, an axis, each in the layout of <raster/input.h> (pad::). The
// standard mapping's buttons 6 and 7 are the triggers, axes there. Returns
// how many pads are connected.
EM_JS(int, canvas_poll_pads, (), {
  if (typeof navigator != 'object' || !navigator.getGamepads) return 0;
  const buttonOf = [0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5];
  const seen = Module.rasterPads || (Module.rasterPads = [null, null, null, null]);
  const now = [null, null, null, null];
  for (const pad of Array.from(navigator.getGamepads() || [])) {
    if (pad && pad.connected && pad.index < 4 && pad.mapping == 'standard') now[pad.index] = pad;
  }
  const scaled = (value) => Math.max(-32768, Math.min(32767, Math.round(value * 32767)));
  for (let number = 0; number < 4; number++) {
    const pad = now[number];
    if (!pad) {
      if (seen[number]) Module.rasterInput.push({kind: 9, values: [number, 0]});
      seen[number] = null;
      continue;
    }
    const last = seen[number] || {buttons: [], axes: [0, 0, 0, 0, 0, 0]};
    if (!seen[number]) Module.rasterInput.push({kind: 9, values: [number, 1]});
    const state = {buttons: [], axes: []};
    pad.buttons.forEach((button, k) => {
      const pressed = !!(button && button.pressed);
      state.buttons[k] = pressed;
      if (buttonOf[k] >= 0 && pressed != !!last.buttons[k])
        Module.rasterInput.push({kind: 10, values: [number, buttonOf[k], pressed ? 1 : 0]});
    });
    const axes = [0, 1, 2, 3].map((k) => scaled(pad.axes[k] || 0));
    axes.push(scaled(pad.buttons[6] ? pad.buttons[6].value : 0), scaled(pad.buttons[7] ? pad.buttons[7].value : 0));
    axes.forEach((value, k) => {
      state.axes[k] = value;
      if (value != last.axes[k]) Module.rasterInput.push({kind: 11, values: [number, k, value]});
    });
    seen[number] = state;
  }
  return seen.filter((pad) => pad).length;
});

// The next input: its kind (-1 when none waits), a key's KeyboardEvent.code
// into code, and up to four numbers into values.
enum InputKind { kKeyUp = 0, kKeyDown = 1, kFocusLost = 2, kFocusGained = 3, kMove = 4, kButton = 5, kWheel = 6, kClose = 7, kHidden = 8,
                 kPadConnected = 9, kPadButton = 10, kPadAxis = 11 };
EM_JS(int, canvas_next_input, (char* code, int size, int* values), {
  if (!Module.rasterInput || Module.rasterInput.length == 0) return -1;
  const input = Module.rasterInput.shift();
  stringToUTF8(input.code || "", code, size);
  (input.values || []).forEach((value, k) => { HEAP32[(values >> 2) + k] = value; });
  return input.kind;
});

// Offers the file at path in the module's file system as a download named
// name (web/pre.js), then removes it; 0 when there is no such file.
EM_JS(int, canvas_download, (const char* path, const char* name), {
  const file = UTF8ToString(path);
  if (!Module.rasterDownload(file, UTF8ToString(name))) return 0;
  FS.unlink(file);
  return 1;
});

// The capture key's GIF (name, in the current directory) while it runs,
// which the page downloads if the program ends first (web/pre.js); "" when
// none runs.
EM_JS(void, canvas_key_capture, (const char* name), {
  Module.rasterKeyCapture = UTF8ToString(name);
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

// The capture key's GIF while it runs.
std::string key_capture;

// Shift+F12: starts a capture (display.h's ToggleCapture), or ends it and
// downloads its GIF.
void toggle_capture() {
  if (key_capture.empty()) {
    key_capture = CaptureName();
    canvas_key_capture(key_capture.c_str());
    ToggleCapture(key_capture);
    return;
  }
  ToggleCapture(key_capture);
  if (canvas_download(key_capture.c_str(), key_capture.c_str()) != 0)
    std::fprintf(stderr, "%s: capture downloaded as %s\n", platform::ProgramName().c_str(), key_capture.c_str());
  key_capture.clear();
  canvas_key_capture("");
}

class Canvas final : public Display {
 public:
  Canvas() { platform::SetMousePresent(true); }
  ~Canvas() override {
    for (int number = 0; number < platform::kMaxGamepads; ++number) platform::GamepadConnected(number, false);
    platform::SetMousePresent(false);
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

  // The input comes while the program waits, which is when the browser
  // runs: the wait sleeps until the page's input wakes it
  // (platform::SleepUntilWoken), or its time is up. The Gamepad API tells
  // only of a pad's coming: while one is connected, the wait looks at the
  // pads every few milliseconds.
  void HandleEvents(WaitClock::duration timeout) override {
    const bool pads = TakeKeys();
    if (timeout <= WaitClock::duration::zero()) return;
    platform::SleepUntilWoken(pads ? std::min<WaitClock::duration>(timeout, kPadLook) : timeout);
    static_cast<void>(TakeKeys());
  }

  [[nodiscard]] bool HasEvents() const override { return true; }

 private:
  // How often a wait looks at the pads while one is connected.
  static constexpr std::chrono::milliseconds kPadLook{10};

  // Takes what came; true while a pad is connected.
  static bool TakeKeys() {
    const bool pads = canvas_poll_pads() > 0;
    std::array<char, 32> code{};
    std::array<int, 4> values{};
    for (int kind; (kind = canvas_next_input(code.data(), static_cast<int>(code.size()), values.data())) >= 0;) {
      switch (kind) {
        case kKeyUp:
        case kKeyDown:
          Key(code.data(), kind == kKeyDown, values[0], values[1] != 0);
          break;
        case kFocusLost:
          platform::ReleaseAllKeys();
          platform::FocusChanged(false);
          break;
        case kFocusGained:
          platform::FocusChanged(true);
          break;
        case kMove:
          platform::MouseMoved(values[0], values[1]);
          break;
        case kButton:
          platform::MouseMoved(values[2], values[3]);
          platform::MouseButton(values[0], values[1] != 0);
          break;
        case kWheel:
          platform::MouseMoved(values[1], values[2]);
          platform::MouseWheel(values[0]);
          break;
        case kClose:
          platform::RequestClose();
          break;
        case kPadConnected:
          platform::GamepadConnected(values[0], values[1] != 0);
          break;
        case kPadButton:
          platform::GamepadButton(values[0], static_cast<uint8_t>(values[1]), values[2] != 0);
          break;
        case kPadAxis:
          platform::GamepadAxis(values[0], static_cast<uint8_t>(values[1]), static_cast<int16_t>(values[2]));
          break;
        case kHidden:
          // Another tab in front is no reason to end a program; one that
          // handles closing is told, and decides.
          if (platform::ClosingHandled()) platform::RequestClose();
          break;
        default:
          break;
      }
    }
    return pads;
  }

  static void Key(std::string_view name, bool down, int modifiers, bool repeat) {
    const std::optional<Set1Code> set1 = Set1CodeOfBrowserKey(name);
    if (!set1) return;
    // The page keeps fullscreen for the browser: of the window's keys it
    // takes only the screenshot and the capture, each once for a press
    // however long the key is held.
    constexpr int kShift = 1;
    const WindowKey role = WindowKeyOf(set1->code, false, modifiers == 0, modifiers == kShift);
    if (role == WindowKey::kScreenshot || role == WindowKey::kCapture) {
      if (!down || repeat) return;
      if (role == WindowKey::kScreenshot)
        download_screenshot();
      else
        toggle_capture();
    } else {
      platform::KeyboardEvent(set1->code, set1->extended, down);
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

