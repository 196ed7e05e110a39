// The monitor of the emulated PC: it opens and closes a display as the
// adapter's mode changes, shows video memory when it may have changed, and
// leaves the snapshot when graphics mode ends.
#include "display/display.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "display/snapshot.h"
#include "platform/adapter.h"
#include "platform/run_time_error.h"

namespace display {
namespace {

using platform::WaitClock;

class Headless final : public Display {
 public:
  void Show(std::span<const std::byte, graphics::kScreenBytes> /*screen*/) override {}
  void HandleEvents(WaitClock::duration timeout) override {
    if (timeout > WaitClock::duration::zero()) std::this_thread::sleep_for(timeout);
  }
  [[nodiscard]] bool HasEvents() const override { return false; }
};

enum class DisplayChoice { kAuto, kWindow, kHeadless };

DisplayChoice choice_from_environment() {
  const char* value = std::getenv("RASTER_DISPLAY");
  const std::string_view choice = value == nullptr ? "" : value;
  if (choice == "window") return DisplayChoice::kWindow;
  if (choice == "headless") return DisplayChoice::kHeadless;
  if (choice.empty() || choice == "auto") return DisplayChoice::kAuto;
  std::fprintf(stderr, "%s: RASTER_DISPLAY=%s is not one of window, headless, auto; using auto\n",
               platform::ProgramName().c_str(), value);
  return DisplayChoice::kAuto;
}

WindowFactory window_factory = nullptr;

class Monitor final : public platform::AdapterObserver, public platform::EventSource {
 public:
  void ModeSet(platform::VideoMode mode) override {
    if (mode == platform::VideoMode::kGraphics) {
      Open();
    } else {
      Close();
    }
  }

  void WindowMoved(int /*position*/) override { changed_ = true; }

  // A program that presents frame after frame without any other wait (the
  // retrace timing switched off) still sees its frames and its events.
  void RetraceStarted(int64_t /*refresh*/) override { HandleEvents(WaitClock::duration::zero()); }

  void HandleEvents(WaitClock::duration timeout) override {
    ShowIfChanged();
    display_->HandleEvents(timeout);
  }

  [[nodiscard]] bool HasEvents() const override { return display_->HasEvents(); }

  [[nodiscard]] DisplayKind Kind() const { return kind_; }

  // The snapshot and the display's end, when the program exits in graphics
  // mode.
  void Exit() { Close(); }

 private:
  // Setting the mode again keeps the display that is open.
  void Open() {
    if (!graphics_shown_) Choose();
    graphics_shown_ = true;
    changed_ = true;
    ShowIfChanged();
  }

  void Choose() {
    const DisplayChoice choice = choice_from_environment();
    if (choice != DisplayChoice::kHeadless) {
      std::string error = "this program was built without window support";
      std::unique_ptr<Display> window;
      if (window_factory != nullptr) window = window_factory(platform::ProgramName(), error);
      if (window != nullptr) {
        display_ = std::move(window);
        kind_ = DisplayKind::kWindow;
        return;
      }
      if (choice == DisplayChoice::kWindow) {
        std::fprintf(stderr, "%s: RASTER_DISPLAY=window, but no window can be opened: %s\n",
                     platform::ProgramName().c_str(), error.c_str());
        std::exit(1);
      }
    }
    display_ = OpenHeadless();
    kind_ = DisplayKind::kHeadless;
  }

  // Only a display that showed graphics mode leaves a snapshot: a program
  // that failed to open its display leaves an existing one as it was.
  void Close() {
    if (graphics_shown_) SnapshotScreenIfAsked();
    graphics_shown_ = false;
    display_ = OpenHeadless();
    kind_ = DisplayKind::kNone;
  }

  void ShowIfChanged() {
    if (!changed_ || !graphics_shown_) return;
    changed_ = false;
    display_->Show(platform::ScreenBytes());
  }

  std::unique_ptr<Display> display_ = OpenHeadless();
  DisplayKind kind_ = DisplayKind::kNone;
  bool graphics_shown_ = false;
  bool changed_ = false;
};

// Lives until the very end of the program, past the exit hook.
Monitor& monitor() {
  static Monitor* const instance = new Monitor;
  return *instance;
}

void exit_in_graphics_mode() { monitor().Exit(); }

}  // namespace

std::unique_ptr<Display> OpenHeadless() { return std::make_unique<Headless>(); }

void RegisterWindowFactory(WindowFactory factory) { window_factory = factory; }

void ConnectToAdapter() {
  static const bool connected = [] {
    platform::SetAdapterObserver(&monitor());
    platform::SetEventSource(&monitor());
    std::atexit(exit_in_graphics_mode);
    return true;
  }();
  static_cast<void>(connected);
}

DisplayKind CurrentDisplayKind() { return monitor().Kind(); }

}  // namespace display
