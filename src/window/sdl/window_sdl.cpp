// The emulated screen in an SDL2 window, as a modern display of an old machine
// behaves: it opens at the largest whole scale of 640 x 480 that fits the
// desktop, keeps whole scales with black borders when resized, never filters
// at those (nearest neighbour, also on HiDPI displays) and filters only a
// picture scaled below 640 x 480, where dropped pixels would make text
// unreadable; it toggles fullscreen with
// Alt+Enter or F11 and saves a PNG screenshot with F12. Every other key goes
// to the emulated keyboard by its set-1 code, the pointer and buttons to the
// emulated mouse in screen pixels (the wheel too), and the close button, or
// the window's end by another client, to the close request
// (platform/input_queue.h); the focus's coming and going to the event queue,
// and SDL's game controllers to the emulated pads (platform/gamepads.h).
// Its wait is one poll of the display server's connection (X or Wayland),
// the pads' device files and standard input (HandleEventsAndSleep).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "display/display.h"
#include "png/rgb565.h"
#include <raster/display.h>
#include "window/window_geometry.h"
#include "window/window_policy.h"
#include "window/sdl/sdl_scancodes.h"
#include "window/sdl/x11_connection.h"
#include "platform/adapter.h"
#include "platform/bios_keyboard.h"
#include "platform/event_queue.h"
#include "platform/gamepads.h"
#include "platform/input_queue.h"
#include "platform/mouse.h"
#include "platform/run_time_error.h"
#include <raster/settings.h>

namespace display {
namespace {

using graphics::kScreenBytes;
using graphics::kScreenHeight;
using graphics::kScreenPixels;
using graphics::kScreenWidth;
using platform::ProgramName;
using platform::WaitClock;

// True when renderer is SDL's OpenGL renderer on an OpenGL that the
// processor draws (its context is current right after it was made).
bool renders_opengl_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string_view renderer_name(reinterpret_cast<const char*>(name));
  for (const std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (renderer_name.find(software) != std::string_view::npos) return true;
  return false;
}

// Asks SDL's default renderer on a hidden, untitled window of its own, so the
// program's window is made once, with the renderer it keeps.
bool opengl_is_drawn_in_software() {
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (window == nullptr) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  const bool software = renderer != nullptr && renders_opengl_in_software(renderer);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return software;
}

// How long the X server may take to accept a connection.
constexpr std::chrono::seconds kServerAnswerLimit{3};

bool environment_set(const char* name) { return platform::Setting(name).has_value(); }

// The file descriptor of a Wayland window's connection to the compositor,
// through the client library that SDL loaded; -1 when there is none.
int wayland_connection_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return -1;
  void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return -1;
  using GetFd = int (*)(void*);
  const auto get_fd = reinterpret_cast<GetFd>(dlsym(library, "wl_display_get_fd"));
  const int fd = get_fd != nullptr ? get_fd(info.info.wl.display) : -1;
  dlclose(library);
  return fd;
}

class SdlWindow final : public Display {
 public:
  // A display server that stopped answering would hold the program in the
  // calls that close the window: then the window is left as it is.
  ~SdlWindow() override {
    platform::SetMousePresent(false);
    platform::ReleaseAllKeys();
    std::string error;
    if (x11_ && !X11ServerAnswers(kServerAnswerLimit, error)) {
      std::fprintf(stderr, "%s: %s; the window is left open\n", ProgramName().c_str(), error.c_str());
      return;
    }
    if (wake_ >= 0) {
      SDL_DelEventWatch(wake_on_event, this);
      ::close(wake_);
    }
    for (Pad& pad : pads_) ClosePad(pad);
    if (pads_started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    for (int number = 0; number < platform::kMaxGamepads; ++number) platform::GamepadConnected(number, false);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    // SDL's end would put back Xlib's own error handler, which would report
    // the errors still to come about a window that another client destroyed.
    if (subsystem_started_ && !(x11_ && X11WindowGone())) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const std::string& title, std::string& error) {
    // Without a display server SDL would only probe and complain.
    if (!environment_set("DISPLAY") && !environment_set("WAYLAND_DISPLAY")) {
      error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Every click in the window is the emulated mouse's, the one that gives
    // the window the focus too (as in the Win32 window): SDL would drop a
    // press that comes within 10 ms of the focus, and with it its release.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    // Only the display servers named in the environment: where they cannot
    // be reached, SDL would fall back to drivers that show nothing
    // (offscreen), and that is no window anyone can see.
    bool x11 = environment_set("DISPLAY");
    const bool wayland = environment_set("WAYLAND_DISPLAY");
    // An X server that accepts the connection and never answers would hold
    // SDL forever: it is asked first, with a time limit.
    if (x11 && !X11ServerAnswers(kServerAnswerLimit, error)) {
      if (!wayland) return false;
      x11 = false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot reach the display server: ") + SDL_GetError();
      return false;
    }
    subsystem_started_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none";
    x11_ = driver == "x11";
    if (x11_) EndProgramWhenX11ConnectionBreaks();
    if (driver != "x11" && driver != "wayland") {
      error = "no display: SDL can use only its " + driver + " video driver";
      return false;
    }
    // OpenGL drawn by the processor (Mesa's llvmpipe, softpipe or swrast)
    // costs several times what SDL's own software renderer does for the
    // same picture: where it is what SDL would take, the window gets that one.
    if (!environment_set("SDL_RENDER_DRIVER") && opengl_is_drawn_in_software()) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    // RASTER_VSYNC=1: the window presents on the host monitor's refresh
    // where the renderer offers it (SDL's software renderer does not); the
    // emulated adapter's retrace keeps its 60 Hz either way.
    if (platform::Setting("RASTER_VSYNC").value_or("") == "1") SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (!CreateWindowAndRenderer(title, error)) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (texture_ == nullptr) return Failed(error);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SizeToDesktop();
    SDL_ShowWindow(window_);
    if (x11_) {
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      WatchX11Window(window_);
      connection_ = X11ConnectionOf(window_);
    } else {
      connection_ = wayland_connection_of(window_);
    }
    waiting_thread_ = SDL_ThreadID();
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ >= 0) SDL_AddEventWatch(wake_on_event, this);
    platform::SetMousePresent(true);
    // Without the pads the window still works.
    pads_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return true;
  }

  // Widened here rather than by SDL, so the window shows the same 8-bit
  // colours as a snapshot of the same screen.
  // The conversion writes straight into the streaming texture's pixels: the
  // one copy between video memory and what SDL shows.
  void Show(std::span<const std::byte, kScreenBytes> screen) override {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    constexpr auto kWidth = static_cast<size_t>(kScreenWidth);
    for (size_t y = 0; y < static_cast<size_t>(kScreenHeight); ++y)
      WidenRow(screen.data() + y * kWidth * 2,
               reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(pixels) + y * static_cast<size_t>(pitch)), kWidth);
    SDL_UnlockTexture(texture_);
    Paint();
  }

  // SDL waits in whole milliseconds; a shorter wait sleeps after the poll.
  void HandleEvents(WaitClock::duration timeout) override {
    if (connection_ >= 0) {
      static_cast<void>(HandleEventsAndSleep(timeout, false));
      return;
    }
    FollowMouseDriver();
    SDL_Event event;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    if (ms > 0) {
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX))) == 0) return;
      Handle(event);
    } else if (timeout > WaitClock::duration::zero() && SDL_PollEvent(nullptr) == 0) {
      std::this_thread::sleep_for(timeout);
    }
    while (SDL_PollEvent(&event) != 0) Handle(event);
    if (x11_ && X11WindowGone()) platform::RequestClose();
  }

  [[nodiscard]] bool HasEvents() const override { return true; }

  bool HandleEventsOrStandardInput(WaitClock::duration timeout) override {
    if (connection_ < 0) return Display::HandleEventsOrStandardInput(timeout);
    return HandleEventsAndSleep(timeout, true);
  }

 private:
  // Hidden until it has its size, so it appears once, in its place.
  bool CreateWindowAndRenderer(const std::string& title, std::string& error) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return Failed(error);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr || Failed(error);
  }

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
    FilterOnlyBelowWholeScale(place);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  // A picture smaller than 640 x 480 is scaled down linearly, so thin
  // strokes blend instead of vanishing; whole scales stay exact blocks.
  void FilterOnlyBelowWholeScale(const PictureRect& place) {
    const bool filtered = place.width < kScreenWidth;
    if (filtered == filtered_) return;
    SDL_SetTextureScaleMode(texture_, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    filtered_ = filtered;
  }

  [[nodiscard]] bool Fullscreen() const {
    return covering_desktop_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  }

  // Desktop fullscreen: the desktop keeps its mode and the picture is scaled
  // into it like into any window. Under X without a window manager nobody
  // carries out SDL's request, and SDL would go on painting for a desktop
  // that the window never covered, shifted and cut off: there the window
  // itself is laid over the whole desktop, and put back.
  void ToggleFullscreen() {
    if (covering_desktop_)
      UncoverDesktop();
    else if (!Fullscreen() && x11_ && !X11WindowManagerRuns(window_))
      CoverDesktop();
    else
      SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Paint();
  }

  void CoverDesktop() {
    SDL_Rect desktop{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, desktop.x, desktop.y);
    SDL_SetWindowSize(window_, desktop.w, desktop.h);
    covering_desktop_ = true;
  }

  void UncoverDesktop() {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_desktop_ = false;
  }

  // The host's pointer shows over the window as the policy says, and goes
  // where the program puts the emulated one.
  void FollowMouseDriver() {
    const bool shown = HostPointerShown(Fullscreen());
    if (shown != cursor_shown_) {
      SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
      cursor_shown_ = shown;
    }
    if (const std::optional<platform::MouseState> warp = platform::TakeMouseWarp()) {
      int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
      SDL_GetWindowSize(window_, &points_w, &points_h);
      if (SDL_GetRendererOutputSize(renderer_, &pixels_w, &pixels_h) != 0 || pixels_w <= 0 || pixels_h <= 0) return;
      // In pixels, then in points.
      const ScreenPoint at = PixelCentre(PlacePicture(pixels_w, pixels_h), warp->x, warp->y);
      SDL_WarpMouseInWindow(window_, static_cast<int>(int64_t{at.x} * points_w / pixels_w),
                            static_cast<int>(int64_t{at.y} * points_h / pixels_h));
    }
  }

  void MovePointer(int x, int y) {
    int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    if (SDL_GetRendererOutputSize(renderer_, &pixels_w, &pixels_h) != 0) return;
    const ScreenPoint at = ScreenPointAt(x, y, points_w, points_h, pixels_w, pixels_h);
    platform::MouseMoved(at.x, at.y);
  }

  // The window keeps its own keys (window_policy.h); every other key goes to
  // the keyboard, held keys repeating as the host's keyboard repeats them.
  void HandleKey(const SDL_KeyboardEvent& key, bool down) {
    // On X, the event of a key held since before the focus came: not the program's.
    if (std::exchange(key_held_since_focus_, false)) return;
    const std::optional<Set1Code> set1 = Set1CodeOf(key.keysym.scancode);
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool plain = (key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) == 0;
    const bool shift_only = (key.keysym.mod & KMOD_SHIFT) != 0 && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0;
    const WindowKey role = set1 ? WindowKeyOf(set1->code, alt, plain, shift_only) : WindowKey::kProgram;
    if (role != WindowKey::kProgram) {
      const bool first = down && key.repeat == 0;
      if (first && role == WindowKey::kFullscreen) ToggleFullscreen();
      if (first && role == WindowKey::kScreenshot) SaveScreenshot();
      if (first && role == WindowKey::kCapture) ToggleCapture(CaptureName());
      return;
    }
    // A key that was held when the window got the keyboard was pressed for
    // another window: neither it nor its release is the program's.
    if (held_at_focus_[key.keysym.scancode]) {
      if (!down) held_at_focus_[key.keysym.scancode] = false;
      return;
    }
    platform::SetLocks((key.keysym.mod & KMOD_CAPS) != 0, (key.keysym.mod & KMOD_NUM) != 0,
                       (key.keysym.mod & KMOD_SCROLL) != 0);
    if (set1) platform::KeyboardEvent(set1->code, set1->extended, down);
  }

  // SDL reports the keys held as the window gets the focus as pressed then
  // (after the focus event, in the same round); its table of held keys
  // already has them when the focus event is handled.
  void GainFocus() {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int k = 0; k < SDL_NUM_SCANCODES; ++k) held_at_focus_[static_cast<size_t>(k)] = k < count && state[k] != 0;
    platform::FocusChanged(true);
  }

  // The wait, where the display server's connection is known, is one
  // ppoll() of that connection, the wake-up that events SDL gets from other
  // threads write (a pad attached), the pads' device files and, when asked,
  // standard input: it sleeps until one has something (then true when
  // standard input has). SDL has taken all that had come (the queue is
  // empty when SDL_PollEvent says so), so what comes next makes one of
  // them readable. SDL's own wait would wake every millisecond while a
  // joystick is open.
  bool HandleEventsAndSleep(WaitClock::duration timeout, bool standard_input) {
    FollowMouseDriver();
    waiting_.store(true);
    const bool handled = HandleWaitingEvents();
    if (handled || timeout <= WaitClock::duration::zero()) {
      waiting_.store(false);
      return false;
    }
    std::array<pollfd, 3 + platform::kMaxGamepads> watched{};
    size_t count = 0;
    watched[count++] = {connection_, POLLIN, 0};
    if (wake_ >= 0) watched[count++] = {wake_, POLLIN, 0};
    const size_t input_slot = count;
    if (standard_input) watched[count++] = {STDIN_FILENO, POLLIN, 0};
    for (const Pad& pad : pads_) {
      if (pad.device >= 0) watched[count++] = {pad.device, POLLIN, 0};
      // A pad whose device cannot be watched is looked at every few
      // milliseconds; a virtual one changes only by the program's own calls.
      if (pad.controller != nullptr && pad.device < 0 && !pad.virtual_pad)
        timeout = std::min<WaitClock::duration>(timeout, kPadLook);
    }
    const auto seconds = std::chrono::floor<std::chrono::seconds>(timeout);
    const timespec limit{static_cast<time_t>(std::min<int64_t>(seconds.count(), INT32_MAX)),
                         static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
    const int ready = ::ppoll(watched.data(), count, &limit, nullptr);
    waiting_.store(false);
    if (ready <= 0) return false;
    uint64_t wakes = 0;
    if (wake_ >= 0) static_cast<void>(::read(wake_, &wakes, sizeof wakes));
    // The pads' own reads are SDL's; these copies are only for waking.
    std::array<char, 1024> discarded{};
    for (const Pad& pad : pads_)
      if (pad.device >= 0)
        while (::read(pad.device, discarded.data(), discarded.size()) > 0) {
        }
    HandleWaitingEvents();
    return standard_input && watched[input_slot].revents != 0;
  }

  // Handles what SDL has; true when there was something.
  bool HandleWaitingEvents() {
    SDL_Event event;
    bool handled = false;
    while (SDL_PollEvent(&event) != 0) {
      Handle(event);
      handled = true;
    }
    if (x11_ && X11WindowGone()) platform::RequestClose();
    return handled;
  }

  // An event pushed by another thread while the window's thread waits (SDL
  // attaching a pad) wakes the wait.
  static int SDLCALL wake_on_event(void* self, SDL_Event* /*event*/) {
    auto* window = static_cast<SdlWindow*>(self);
    if (window->waiting_.load() && SDL_ThreadID() != window->waiting_thread_) {
      const uint64_t one = 1;
      static_cast<void>(::write(window->wake_, &one, sizeof one));
    }
    return 0;
  }

  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int device = -1;           // its device file, opened to wake the wait; -1: none
    bool virtual_pad = false;  // one of SDL's virtual joysticks
  };

  static void ClosePad(Pad& pad) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    if (pad.device >= 0) ::close(pad.device);
    pad = {};
  }

  // The pad's number by its joystick's instance, -1 for none of ours.
  [[nodiscard]] int PadNumber(SDL_JoystickID id) const {
    for (size_t k = 0; k < pads_.size(); ++k)
      if (pads_[k].controller != nullptr && pads_[k].id == id) return static_cast<int>(k);
    return -1;
  }

  // A pad that came takes the lowest free number; a fifth is left alone.
  void AddPad(int device) {
    for (size_t k = 0; k < pads_.size(); ++k) {
      if (pads_[k].controller != nullptr) continue;
      SDL_GameController* controller = SDL_GameControllerOpen(device);
      if (controller == nullptr) return;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (PadNumber(id) >= 0) {  // already ours (SDL reports the pads it starts with again)
        SDL_GameControllerClose(controller);
        return;
      }
      const char* path = SDL_GameControllerPath(controller);
      const int file = path != nullptr ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
      pads_[k] = {controller, id, file, SDL_JoystickIsVirtual(device) == SDL_TRUE};
      platform::GamepadConnected(static_cast<int>(k), true);
      return;
    }
  }

  void RemovePad(SDL_JoystickID id) {
    const int number = PadNumber(id);
    if (number < 0) return;
    ClosePad(pads_[static_cast<size_t>(number)]);
    platform::GamepadConnected(number, false);
  }

  // SDL's layout is the standard one, button for button and axis for axis.
  void HandlePad(const SDL_Event& event) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        AddPad(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        RemovePad(event.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        platform::GamepadButton(PadNumber(event.cbutton.which), event.cbutton.button,
                                event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        platform::GamepadAxis(PadNumber(event.caxis.which), event.caxis.axis, event.caxis.value);
        break;
      default:
        break;
    }
  }

  void HandleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        platform::RequestClose();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        GainFocus();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        platform::ReleaseAllKeys();
        platform::FocusChanged(false);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        Paint();
        break;
      default:
        break;
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        platform::RequestClose();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key, event.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        MovePointer(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MovePointer(event.button.x, event.button.y);
        const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                           : event.button.button == SDL_BUTTON_RIGHT ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
        platform::MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        // SDL counts up for a turn away from the user; the mouse driver
        // counts towards the user.
        const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
        platform::MouseWheel(steps);
        break;
      }
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        HandlePad(event);
        break;
      case SDL_SYSWMEVENT:
        // Another client destroyed the window: as if it had been closed.
        if (x11_ && X11WindowGone(event.syswm.msg)) platform::RequestClose();
        if (x11_) key_held_since_focus_ = x11_held_keys_.HeldSinceFocus(*event.syswm.msg);
        break;
      default:
        break;
    }
  }

  // How often a wait comes back for the pads while one is open.
  static constexpr std::chrono::milliseconds kPadLook{10};

  bool subsystem_started_ = false;
  bool pads_started_ = false;  // SDL's game controllers
  std::array<Pad, platform::kMaxGamepads> pads_{};
  bool x11_ = false;           // the window is on an X server
  X11HeldKeys x11_held_keys_;  // there: the keys held since before the focus came
  bool key_held_since_focus_ = false;  // the key event that comes next is of one of them
  int connection_ = -1;        // the file descriptor of the connection to the display server, or -1
  int wake_ = -1;              // an eventfd that wakes the wait, or -1
  std::atomic<bool> waiting_{false};  // the window's thread is in its wait, or about to be
  SDL_threadID waiting_thread_ = 0;  // the window's thread
  bool cursor_shown_ = true;   // what SDL was last told
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool filtered_ = false;  // the texture is scaled linearly (below 640 x 480)
  std::bitset<SDL_NUM_SCANCODES> held_at_focus_;  // held since before the window got the focus
  // Fullscreen without a window manager: the window covers the desktop, and
  // windowed_ is where it was before.
  bool covering_desktop_ = false;
  SDL_Rect windowed_{};
};

std::unique_ptr<Display> open_sdl_window(const std::string& title, std::string& error) {
  auto window = std::make_unique<SdlWindow>();
  if (!window->Open(title, error)) return nullptr;
  return window;
}

}  // namespace

}  // namespace display

namespace services {
using namespace display;

void EnableWindowDisplay() { RegisterWindowFactory(open_sdl_window); }

}  // namespace services
