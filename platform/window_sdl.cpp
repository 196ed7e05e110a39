// The emulated screen in an SDL2 window: video memory as 5:6:5 pixels, scaled
// without filtering and kept at 4:3 when the window is resized. Enter and the
// characters typed in the window go to the console; closing it ends the input.
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/rgb565.h"
#include "platform/window.h"

namespace platform {
namespace {

class SdlWindow final : public Display {
 public:
  ~SdlWindow() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const std::string& title, std::string& error) {
    // Without a display server SDL would only probe and complain.
    if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY")) {
      error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Only the display servers named in the environment: where they cannot
    // be reached, SDL would fall back to drivers that show nothing
    // (offscreen), and that is no window anyone can see.
    const bool x11 = EnvironmentSet("DISPLAY"), wayland = EnvironmentSet("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot reach the display server: ") + SDL_GetError();
      return false;
    }
    subsystem_started_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none";
    if (driver != "x11" && driver != "wayland") {
      error = "no display: SDL can use only its " + driver + " video driver";
      return false;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return Failed(error);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return Failed(error);
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (texture_ == nullptr) return Failed(error);
    SDL_StartTextInput();
    return true;
  }

  // Widened here rather than by SDL, so the window shows the same 8-bit
  // colours as a snapshot of the same screen.
  void Show(const uint16_t* pixels) override {
    for (size_t k = 0; k < kScreenPixels; ++k) rgb_[k] = Rgb888(pixels[k]);
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 4);
    Paint();
  }

  void HandleEvents(int timeout_ms) override {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) == 0) return;
    do {
      Handle(event);
    } while (SDL_PollEvent(&event) != 0);
  }

  [[nodiscard]] bool Interactive() const override { return true; }

 private:
  static bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  }

  bool Failed(std::string& error) {
    error = SDL_GetError();
    return false;
  }

  void Paint() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        CloseWindowKeyboard();
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) PushWindowKey('\r');
        break;
      case SDL_TEXTINPUT:
        for (const char* c = event.text.text; *c != '\0'; ++c) PushWindowKey(*c);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) CloseWindowKeyboard();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          Paint();
        break;
      default:
        break;
    }
  }

  bool subsystem_started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> rgb_ = std::vector<uint32_t>(kScreenPixels);
};

std::unique_ptr<Display> OpenSdlWindow(const std::string& title, std::string& error) {
  auto window = std::make_unique<SdlWindow>();
  if (!window->Open(title, error)) return nullptr;
  return window;
}

}  // namespace

void EnableWindowDisplay() { RegisterWindowFactory(OpenSdlWindow); }

}  // namespace platform
