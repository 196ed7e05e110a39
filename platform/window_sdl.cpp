// The emulated screen in an SDL2 window, as a modern display of an old machine
// behaves: it opens at the largest whole scale of 640 x 480 that fits the
// desktop, keeps whole scales with black borders when resized, never filters
// (nearest neighbour only, also on HiDPI displays), toggles fullscreen with
// Alt+Enter or F11 and saves a PNG screenshot with F12. Enter and the
// characters typed in the window go to the console; closing it ends the input.
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/rgb565.h"
#include "platform/run_time_error.h"
#include "platform/snapshot.h"
#include "platform/window.h"
#include "platform/window_geometry.h"

namespace platform {
namespace {

// raster-YYYYMMDD-HHMMSS-mmm.png, local time.
std::string ScreenshotName() {
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  std::array<char, 64> name{};
  const size_t length = std::strftime(name.data(), name.size(), "raster-%Y%m%d-%H%M%S", &local);
  std::snprintf(name.data() + length, name.size() - length, "-%03ld.png", now.tv_nsec / 1000000);
  return name.data();
}

// The same pixels the snapshot setting writes: what video memory holds.
void SaveScreenshot() {
  static std::array<uint16_t, kScreenPixels> pixels;
  CopyScreen(pixels);
  const std::string name = ScreenshotName();
  std::string error;
  if (WritePng(name, pixels, error))
    std::fprintf(stderr, "%s: screenshot saved as %s\n", ProgramName().c_str(), name.c_str());
  else
    std::fprintf(stderr, "%s: screenshot failed: %s\n", ProgramName().c_str(), error.c_str());
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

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
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failed(error);
    subsystem_started_ = true;
    // Hidden until it has its size, so it appears once, in its place.
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return Failed(error);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return Failed(error);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (texture_ == nullptr) return Failed(error);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SizeToDesktop();
    SDL_ShowWindow(window_);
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
  static bool Failed(std::string& error) {
    error = SDL_GetError();
    return false;
  }

  // The scale is chosen in drawable pixels, so a HiDPI display gets the
  // largest whole scale its pixels allow, not that of its points.
  void SizeToDesktop() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) != 0) return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      usable.w -= left + right;
      usable.h -= top + bottom;
    }
    int points_w = 0;
    int points_h = 0;
    int pixels_w = 0;
    int pixels_h = 0;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    if (SDL_GetRendererOutputSize(renderer_, &pixels_w, &pixels_h) != 0) return;
    const WindowSize size = OpeningWindowSize(usable.w, usable.h, points_w, points_h, pixels_w, pixels_h);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  void Paint() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    const PictureRect place = PlacePicture(width, height);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  // Desktop fullscreen: the desktop keeps its mode and the picture is scaled
  // into it like into any window. The pointer hides while it covers all.
  void ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    Paint();
  }

  // The window's own keys never reach the program; Enter without Alt does.
  void HandleKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    if (sym == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0)) {
      if (key.repeat == 0) ToggleFullscreen();
    } else if (sym == SDLK_F12) {
      if (key.repeat == 0) SaveScreenshot();
    } else if (enter) {
      PushWindowKey('\r');
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        CloseWindowKeyboard();
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key);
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
