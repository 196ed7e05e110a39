// The emulated screen in a native Windows window, drawn with GDI, as the SDL
// window shows it elsewhere: it opens at the largest whole scale of 640 x 480
// that fits the monitor's work area, keeps whole scales with black borders
// when resized, never filters at those (nearest neighbour) and averages only
// a picture shrunk below 640 x 480; it toggles fullscreen (a borderless window
// over the whole monitor) with Alt+Enter or F11 and saves a PNG screenshot
// with F12. Every other key goes to the emulated keyboard by the set-1 code
// that Windows itself reports, the pointer, buttons and wheel to the emulated
// mouse in screen pixels, the close button (or Alt+F4) to the close request
// (platform/input_queue.h), the focus's coming and going to the event queue,
// and XInput's pads to the emulated pads. The process is per-monitor DPI
// aware, so the window measures physical pixels and a whole scale stays exact
// on any display.
// The wide forms of the system's names (IDC_ARROW), and std::min and
// std::max rather than the macros of the same names.
#define UNICODE
#define NOMINMAX
#include <windows.h>
#include <xinput.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "png/rgb565.h"
#include <raster/display.h>
#include "window/window_geometry.h"
#include "window/window_policy.h"
#include "window/xinput_pads.h"
#include "platform/bios_keyboard.h"
#include "platform/event_queue.h"
#include "platform/gamepads.h"
#include "platform/input_queue.h"
#include "platform/mouse.h"
#include "platform/standard_streams.h"

namespace display {
namespace {

using graphics::kScreenBytes;
using graphics::kScreenHeight;
using graphics::kScreenWidth;
using platform::WaitClock;

constexpr wchar_t kWindowClass[] = L"raster window";
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullscreenStyle = WS_POPUP;

// A key message's lParam: bits 16 to 23 the set-1 make code, bit 24 the E0
// prefix, bit 29 Alt held, bit 30 the key was already down (a repeat).
constexpr int kScanShift = 16;
constexpr LPARAM kExtendedBit = LPARAM{1} << 24;
constexpr LPARAM kRepeatBit = LPARAM{1} << 30;

struct KeyCode {
  uint8_t code = 0;
  bool extended = false;
};

// The set-1 code of a key message, as the PC keyboard sent it. Windows says
// it in lParam, except for two keys: Num Lock comes with the E0 flag that it
// never had, and Pause (E1 1D 45 on the wire) comes as 45h, Num Lock's code,
// so it is left out as the SDL window leaves it out. Keys that injected input
// sent without a code get the one their virtual key maps to.
std::optional<KeyCode> key_code_of(WPARAM virtual_key, LPARAM data) {
  if (virtual_key == VK_PAUSE) return std::nullopt;
  KeyCode key{static_cast<uint8_t>(data >> kScanShift & 0xFF), (data & kExtendedBit) != 0};
  if (key.code == 0) {
    const UINT mapped = MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_VSC_EX);
    key = {static_cast<uint8_t>(mapped & 0xFF), (mapped & 0xFF00) == 0xE000};
  }
  if (virtual_key == VK_NUMLOCK) key.extended = false;
  // Codes past 7Fh are the release form; none is a key of its own.
  if (key.code == 0 || key.code > 0x7F) return std::nullopt;
  return key;
}

// True when the program runs under wine, whose ntdll says its version.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }
bool toggled(int virtual_key) { return (GetKeyState(virtual_key) & 0x0001) != 0; }

// The function pointer that GetProcAddress returns, as the type it has.
template <typename Function>
Function* system_function(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryW(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Per-monitor DPI awareness (version 2 where Windows 10 1703 and later has
// it, then version 1 of Windows 8.1, then the system DPI of Vista), so that
// Windows never stretches the picture with a filter of its own. Asked at
// run time, since older systems lack the newer calls.
void become_dpi_aware() {
  using SetContext = BOOL WINAPI(HANDLE);
  if (auto* set_context = system_function<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE) return;
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) != FALSE) return;
  }
  using SetAwareness = HRESULT WINAPI(int);
  constexpr int kPerMonitorAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
  if (auto* set_awareness = system_function<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness"))
    if (SUCCEEDED(set_awareness(kPerMonitorAware))) return;
  using SetAware = BOOL WINAPI();
  if (auto* set_aware = system_function<SetAware>(L"user32.dll", "SetProcessDPIAware")) set_aware();
}

// XInput's pads, through whichever of its libraries the system has (asked at
// run time: none is part of every Windows). A place without a pad costs
// XInputGetState a long time to say so, so the empty places are looked at
// only once a second; the connected pads at every look.
class XInputReader {
 public:
  XInputReader() {
    using GetState = DWORD WINAPI(DWORD, XINPUT_STATE*);
    for (const wchar_t* library : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
      get_state_ = system_function<GetState>(library, "XInputGetState");
      if (get_state_ != nullptr) return;
    }
  }

  // Looks at the pads and reports what changed; true while one is connected.
  bool Poll(WaitClock::time_point now) {
    if (get_state_ == nullptr) return false;
    const bool look_everywhere = now >= next_search_;
    if (look_everywhere) next_search_ = now + kSearchInterval;
    bool any = false;
    for (DWORD user = 0; user < static_cast<DWORD>(platform::kMaxGamepads); ++user) {
      if (!connected_[user] && !look_everywhere) continue;
      XINPUT_STATE state{};
      connected_[user] = get_state_(user, &state) == ERROR_SUCCESS;
      const XINPUT_GAMEPAD& g = state.Gamepad;
      const XInputPad pad{g.wButtons, g.bLeftTrigger, g.bRightTrigger, g.sThumbLX, g.sThumbLY, g.sThumbRX, g.sThumbRY};
      ReportXInputPad(static_cast<int>(user), connected_[user] ? &pad : nullptr);
      any = any || connected_[user];
    }
    return any;
  }

 private:
  static constexpr std::chrono::seconds kSearchInterval{1};
  DWORD(WINAPI* get_state_)(DWORD, XINPUT_STATE*) = nullptr;
  std::array<bool, platform::kMaxGamepads> connected_{};
  WaitClock::time_point next_search_{};
};

std::wstring wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

int width_of(const RECT& rect) { return rect.right - rect.left; }
int height_of(const RECT& rect) { return rect.bottom - rect.top; }

// Copies width x height pixels of 0x00RRGGBB words, top row first, into the
// rectangle place of dc, stretched as the mode that dc has says.
void draw_pixels(HDC dc, const PictureRect& place, const uint32_t* pixels, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, width, height, pixels, &info, DIB_RGB_COLORS,
                SRCCOPY);
}

// The picture shrunk to width x height (less than 640 x 480) by averaging
// the screen pixels under each pixel of it, so that thin strokes blend
// instead of vanishing, the same on every Windows (GDI's halftone mode
// averages on some and drops pixels on others, as wine does).
void shrink_picture(const std::vector<uint32_t>& picture, int width, int height, std::vector<uint32_t>& shrunk) {
  shrunk.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The first screen row or column under pixel i of n; the last is under i + 1.
  const auto first = [](int i, int n, int screen) { return i * screen / n; };
  uint32_t* out = shrunk.data();
  for (int y = 0; y < height; ++y) {
    const int top = first(y, height, kScreenHeight);
    const int bottom = std::max(top + 1, first(y + 1, height, kScreenHeight));
    for (int x = 0; x < width; ++x) {
      const int left = first(x, width, kScreenWidth);
      const int right = std::max(left + 1, first(x + 1, width, kScreenWidth));
      uint32_t red = 0, green = 0, blue = 0;
      for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
          const uint32_t pixel = picture[static_cast<size_t>(row) * kScreenWidth + static_cast<size_t>(column)];
          red += pixel >> 16 & 0xFF;
          green += pixel >> 8 & 0xFF;
          blue += pixel & 0xFF;
        }
      const auto count = static_cast<uint32_t>((bottom - top) * (right - left));
      *out++ = (red / count) << 16 | (green / count) << 8 | blue / count;
    }
  }
}

class Win32Window final : public Display {
 public:
  ~Win32Window() override {
    for (int number = 0; number < platform::kMaxGamepads; ++number) platform::GamepadConnected(number, false);
    platform::SetMousePresent(false);
    platform::ReleaseAllKeys();
    if (window_ != nullptr) {
      closing_ = true;
      DestroyWindow(window_);
    }
  }

  bool Open(const std::string& title, std::string& error) {
    become_dpi_aware();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    window_class.lpszClassName = kWindowClass;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return Failed("cannot register the window class", error);
    // Hidden until it has its size, so it appears once, in its place.
    window_ = CreateWindowExW(0, kWindowClass, wide(title).c_str(), kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              kScreenWidth, kScreenHeight, nullptr, nullptr, instance, this);
    if (window_ == nullptr) return Failed("cannot create the window", error);
    SizeToWorkArea();
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    platform::SetMousePresent(true);
    return true;
  }

  // Widened here, as the SDL window does, so the window shows the same
  // 8-bit colours as a snapshot of the same screen.
  void Show(std::span<const std::byte, kScreenBytes> screen) override {
    WidenRow(screen.data(), pixels_.data(), pixels_.size());
    if (window_ == nullptr) return;
    if (HDC dc = GetDC(window_)) {
      Paint(dc);
      ReleaseDC(window_, dc);
    }
  }

  void HandleEvents(WaitClock::duration timeout) override {
    FollowMouseDriver();
    HandleMessages();
    WaitForMessages(timeout, nullptr);
  }

  [[nodiscard]] bool HasEvents() const override { return true; }

  // One wait for the messages and standard input's handle (its reader's
  // event, or the console), which wakes for whichever comes first.
  bool HandleEventsOrStandardInput(WaitClock::duration timeout) override {
    FollowMouseDriver();
    HandleMessages();
    if (platform::StandardInputReady(0)) return true;
    const platform::StandardInputWaitable input = platform::StandardInputWaitHandle();
    if (input.look_again_ms >= 0)
      timeout = std::min<WaitClock::duration>(timeout, std::chrono::milliseconds(input.look_again_ms));
    WaitForMessages(timeout, static_cast<HANDLE>(input.handle));
    return platform::StandardInputReady(0);
  }

 private:
  static bool Failed(const char* what, std::string& error) {
    error = std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    return self->Handle(window, message, w, l);
  }

  // The wait is MsgWaitForMultipleObjects' in whole milliseconds, for the
  // messages and handle (unless null); a shorter one sleeps when no message
  // has come. XInput tells nothing by itself: while a pad is connected the
  // wait comes back to look at it every few milliseconds.
  void WaitForMessages(WaitClock::duration timeout, HANDLE handle) {
    if (pads_.Poll(WaitClock::now())) timeout = std::min<WaitClock::duration>(timeout, kPadLook);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    if (ms > 0) {
      const auto limit = static_cast<DWORD>(std::min<decltype(ms)>(ms, INFINITE - 1));
      MsgWaitForMultipleObjectsEx(handle != nullptr ? 1 : 0, handle != nullptr ? &handle : nullptr, limit, QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
    } else if (timeout > WaitClock::duration::zero() && GetQueueStatus(QS_ALLINPUT) == 0) {
      std::this_thread::sleep_for(timeout);
    }
    HandleMessages();
    static_cast<void>(pads_.Poll(WaitClock::now()));
  }

  void HandleMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      // No TranslateMessage: the keyboard takes codes, not characters, and
      // no WM_SYSCHAR means no beep for Alt with a letter.
      if (message.message == WM_QUIT) platform::RequestClose();
      DispatchMessageW(&message);
    }
  }

  // The largest whole scale whose client area fits the work area of the
  // window's monitor with the window's frame, centred there. Under wine the
  // frame is not on the desktop: wine maps the client area as the X window
  // and leaves the frame to the X window manager, whose panels the work area
  // already leaves out. There the client area alone must fit, as the SDL
  // window's picture must on the same X desktop without a window manager.
  void SizeToWorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE) return;
    RECT outer{};
    RECT client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    const int frame_width = width_of(outer) - width_of(client);
    const int frame_height = height_of(outer) - height_of(client);
    const RECT& work = monitor.rcWork;
    const bool frame_takes_room = !under_wine();
    const int scale = FittingScale(width_of(work) - (frame_takes_room ? frame_width : 0),
                                   height_of(work) - (frame_takes_room ? frame_height : 0));
    const int width = kScreenWidth * scale + frame_width;
    const int height = kScreenHeight * scale + frame_height;
    if (frame_takes_room) {
      SetWindowPos(window_, nullptr, work.left + std::max(0, (width_of(work) - width) / 2),
                   work.top + std::max(0, (height_of(work) - height) / 2), width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    // The client area centred, the frame around it where it falls.
    POINT client_origin{0, 0};
    ClientToScreen(window_, &client_origin);
    const int left = work.left + (width_of(work) - kScreenWidth * scale) / 2 - (client_origin.x - outer.left);
    const int top = work.top + (height_of(work) - kScreenHeight * scale) / 2 - (client_origin.y - outer.top);
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Black around the picture, then the picture, each pixel a block of the
  // whole scale, or below 640 x 480 the picture shrunk.
  void Paint(HDC dc) {
    RECT client{};
    GetClientRect(window_, &client);
    const PictureRect place = PlacePicture(client.right, client.bottom);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT borders[] = {
        {0, 0, client.right, place.y},
        {0, place.y + place.height, client.right, client.bottom},
        {0, place.y, place.x, place.y + place.height},
        {place.x + place.width, place.y, client.right, place.y + place.height},
    };
    for (const RECT& border : borders)
      if (border.right > border.left && border.bottom > border.top) FillRect(dc, &border, black);
    SetStretchBltMode(dc, COLORONCOLOR);
    if (place.width < kScreenWidth) {
      shrink_picture(pixels_, place.width, place.height, shrunk_);
      draw_pixels(dc, place, shrunk_.data(), place.width, place.height);
    } else {
      draw_pixels(dc, place, pixels_.data(), kScreenWidth, kScreenHeight);
    }
  }

  // Fullscreen is the window without its frame over the whole monitor; the
  // windowed placement comes back as it was.
  void ToggleFullscreen() {
    if (fullscreen_) {
      SetWindowLongPtrW(window_, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
      SetWindowPlacement(window_, &windowed_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = false;
    } else {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      windowed_.length = sizeof windowed_;
      if (GetWindowPlacement(window_, &windowed_) == FALSE ||
          GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor) == FALSE)
        return;
      const RECT& whole = monitor.rcMonitor;
      SetWindowLongPtrW(window_, GWL_STYLE, kFullscreenStyle | WS_VISIBLE);
      SetWindowPos(window_, HWND_TOP, whole.left, whole.top, width_of(whole), height_of(whole),
                   SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = true;
    }
    InvalidateRect(window_, nullptr, FALSE);
  }

  // The host's pointer shows over the window as the policy says, and goes
  // where the program puts the emulated one.
  void FollowMouseDriver() {
    const bool shown = HostPointerShown(fullscreen_);
    if (shown != cursor_shown_) {
      cursor_shown_ = shown;
      POINT at{};
      if (GetCursorPos(&at) != FALSE && WindowFromPoint(at) == window_) SetPointerShape();
    }
    if (const std::optional<platform::MouseState> warp = platform::TakeMouseWarp()) {
      RECT client{};
      GetClientRect(window_, &client);
      const ScreenPoint centre = PixelCentre(PlacePicture(client.right, client.bottom), warp->x, warp->y);
      POINT at{centre.x, centre.y};
      if (ClientToScreen(window_, &at) != FALSE) SetCursorPos(at.x, at.y);
    }
  }

  void SetPointerShape() const { SetCursor(cursor_shown_ ? LoadCursorW(nullptr, IDC_ARROW) : nullptr); }

  void MovePointer(LPARAM position) {
    RECT client{};
    GetClientRect(window_, &client);
    // Signed: with the mouse captured, the pointer can be left of or above
    // the window.
    const int x = static_cast<int16_t>(LOWORD(position));
    const int y = static_cast<int16_t>(HIWORD(position));
    const ScreenPoint at = ScreenPointAt(x, y, client.right, client.bottom, client.right, client.bottom);
    platform::MouseMoved(at.x, at.y);
  }

  // The buttons are followed outside the window too while one is held, so
  // that no release goes missing.
  void Button(int button, bool down, LPARAM position) {
    MovePointer(position);
    platform::MouseButton(button, down);
    if (down)
      SetCapture(window_);
    else if (!held(VK_LBUTTON) && !held(VK_RBUTTON) && !held(VK_MBUTTON))
      ReleaseCapture();
  }

  // The window keeps its own keys (window_policy.h), their release too,
  // whatever is held by then (wine lets Alt go before Enter); every other key
  // goes to the keyboard, held keys repeating as the host's keyboard repeats
  // them.
  void Key(WPARAM virtual_key, LPARAM data, bool down) {
    const size_t index = virtual_key & 0xFF;
    if (!down && window_keys_held_[index]) {
      window_keys_held_[index] = false;
      return;
    }
    const std::optional<KeyCode> key = key_code_of(virtual_key, data);
    const bool alt = held(VK_MENU);
    const bool plain = !held(VK_SHIFT) && !held(VK_CONTROL) && !alt;
    const bool shift_only = held(VK_SHIFT) && !held(VK_CONTROL) && !alt;
    const WindowKey role = key ? WindowKeyOf(key->code, alt, plain, shift_only) : WindowKey::kProgram;
    if (role != WindowKey::kProgram) {
      if (down) window_keys_held_[index] = true;
      const bool first = down && (data & kRepeatBit) == 0;
      if (first && role == WindowKey::kFullscreen) ToggleFullscreen();
      if (first && role == WindowKey::kScreenshot) SaveScreenshot();
      if (first && role == WindowKey::kCapture) ToggleCapture(CaptureName());
      return;
    }
    // The typematic repeat of a key that was held when the window got the
    // keyboard: pressed for another window, so not the program's.
    if (key && down && (data & kRepeatBit) != 0 && !platform::KeyHeld(key->code)) return;
    platform::SetLocks(toggled(VK_CAPITAL), toggled(VK_NUMLOCK), toggled(VK_SCROLL));
    if (key) platform::KeyboardEvent(key->code, key->extended, down);
  }

  LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
        Key(w, l, message == WM_KEYDOWN);
        return 0;
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        Key(w, l, message == WM_SYSKEYDOWN);
        // Alt+F4 closes the window, as everywhere on Windows; Alt and F10
        // alone would open the window menu, which would take the keys
        // that follow, so they go no further.
        if (message == WM_SYSKEYDOWN && w == VK_F4) break;
        return 0;
      case WM_SYSCHAR:
        return 0;
      case WM_SYSCOMMAND:
        if ((w & 0xFFF0) == SC_KEYMENU) return 0;
        break;
      case WM_KILLFOCUS:
        platform::ReleaseAllKeys();
        platform::FocusChanged(false);
        return 0;
      case WM_SETFOCUS:
        platform::FocusChanged(true);
        return 0;
      case WM_MOUSEWHEEL: {
        // Windows counts in 120ths of a notch, up for a turn away from the
        // user; the mouse driver counts notches towards the user.
        wheel_ -= GET_WHEEL_DELTA_WPARAM(w);
        const int steps = wheel_ / WHEEL_DELTA;
        wheel_ -= steps * WHEEL_DELTA;
        platform::MouseWheel(steps);
        return 0;
      }
      case WM_MOUSEMOVE:
        MovePointer(l);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        Button(0, message == WM_LBUTTONDOWN, l);
        return 0;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        Button(1, message == WM_RBUTTONDOWN, l);
        return 0;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        Button(2, message == WM_MBUTTONDOWN, l);
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(l) != HTCLIENT) break;
        SetPointerShape();
        return TRUE;
      case WM_ERASEBKGND:
        return 1;  // Paint covers every pixel
      case WM_PAINT: {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(window, &paint)) {
          Paint(dc);
          EndPaint(window, &paint);
        }
        return 0;
      }
      case WM_DPICHANGED: {
        // The window takes the size Windows suggests for the new density;
        // the picture is placed anew in whatever it measures.
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, width_of(*suggested), height_of(*suggested),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_CLOSE:
        platform::RequestClose();
        return 0;
      case WM_DESTROY:
        // Destroyed by anything but this object's end: as if it had been closed.
        window_ = nullptr;
        if (!closing_) platform::RequestClose();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
  }

  static constexpr std::chrono::milliseconds kPadLook{10};

  HWND window_ = nullptr;
  XInputReader pads_;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(graphics::kScreenPixels);  // the picture, widened
  std::vector<uint32_t> shrunk_;  // the picture below 640 x 480, as last shown
  bool closing_ = false;       // the destructor destroys the window
  bool cursor_shown_ = true;   // what the pointer over the client area looks like
  bool fullscreen_ = false;
  int wheel_ = 0;  // the part of a notch the wheel has turned, towards the user
  std::bitset<256> window_keys_held_;  // by virtual key: pressed as the window's own keys
  WINDOWPLACEMENT windowed_{};  // where the window was before fullscreen
};

std::unique_ptr<Display> open_win32_window(const std::string& title, std::string& error) {
  auto window = std::make_unique<Win32Window>();
  if (!window->Open(title, error)) return nullptr;
  return window;
}

}  // namespace

}  // namespace display

namespace services {
using namespace display;

void EnableWindowDisplay() { RegisterWindowFactory(open_win32_window); }

}  // namespace services
