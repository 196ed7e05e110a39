// The monitor of the emulated PC: it opens and closes a display as the
// adapter's mode changes, shows video memory when it may have changed, and
// leaves the snapshot when graphics mode ends.
#include "display/display.h"
#include "display/display_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "display/snapshot.h"
#include "platform/adapter.h"
#include "platform/run_time_error.h"

namespace display {
namespace {

using platform::WaitClock;

class Headless final : public Display {
 public:
  void Show(std::span<const std::byte, graphics::kScreenBytes> /*screen*/) override {}
  void HandleEvents(WaitClock::duration timeout) override { platform::SleepFor(timeout); }
  [[nodiscard]] bool HasEvents() const override { return false; }
};

WindowFactory window_factory = nullptr;
const GridTextFont* grid_text_font = nullptr;

class Monitor final : public platform::AdapterObserver, public platform::EventSource {
 public:
  void ModeSet(platform::VideoMode mode) override {
    if (mode == platform::VideoMode::kGraphics) {
      Open();
    } else {
      // Closed first, so that a terminal that showed the screen shows what
      // the snapshot has to say.
      Close();
      LeaveGraphics();
    }
  }

  void WindowMoved(int /*position*/) override { changed_ = true; }

  // A program that presents frame after frame without any other wait (the
  // retrace timing switched off) still sees its frames and its events, and
  // ends when its window is closed, through the wait that handles them.
  void RetraceStarted(int64_t /*refresh*/) override { platform::HandleEventsNow(); }

  void HandleEvents(WaitClock::duration timeout) override {
    ShowIfChanged();
    display_->HandleEvents(timeout);
  }

  bool HandleEventsOrStandardInput(WaitClock::duration timeout) override {
    ShowIfChanged();
    return display_->HandleEventsOrStandardInput(timeout);
  }

  [[nodiscard]] bool HasEvents() const override { return display_->HasEvents(); }

  [[nodiscard]] DisplayKind Kind() const { return kind_; }

  // The program exits with status: the snapshot if graphics mode is still
  // on, then the display's end. Returns the exit code the program ends with:
  // 101 instead of 0 when a snapshot that was asked for could not be written.
  int Exit(int status) {
    if (status == 0 && !graphics_shown_ && !ever_shown_ && NoSnapshotFromAProgramWithoutGraphics()) {
      Close();
      return platform::kDiskWriteError;
    }
    Close();
    LeaveGraphics();
    return (snapshot_failed_ || exit_file_failed_) && status == 0 ? platform::kDiskWriteError : status;
  }

  void ExitFileFailed() { exit_file_failed_ = true; }

  // The display's connection is gone: it is let go of without a call into
  // it, and the program ends.
  [[noreturn]] void Lost(std::string_view reason) {
    static_cast<void>(display_.release());
    display_ = OpenHeadless();
    kind_ = DisplayKind::kNone;
    std::fprintf(stderr, "%s: the display was lost: %.*s\n", platform::ProgramName().c_str(),
                 static_cast<int>(reason.size()), reason.data());
    platform::ExitProgram(kDisplayFailure);
  }

 private:
  // Setting the mode again keeps the display that is open.
  void Open() {
    if (!graphics_shown_) Choose();
    graphics_shown_ = true;
    ever_shown_ = true;
    changed_ = true;
    ShowIfChanged();
  }

  void Choose() {
    const DisplayChoice choice = DisplayAsked();
    if (choice == DisplayChoice::kTerminal) {
      std::string error;
      display_ = OpenTerminal(error);
      kind_ = DisplayKind::kTerminal;
      if (display_ != nullptr) return;
      display_ = OpenHeadless();
      std::fprintf(stderr, "%s: RASTER_DISPLAY=terminal, but the terminal cannot show the screen: %s\n",
                   platform::ProgramName().c_str(), error.c_str());
      platform::ExitProgram(kDisplayFailure);
    }
    if (choice != DisplayChoice::kHeadless) {
      // A program that links the window library has registered it at
      // start-up (window_linked.cpp), unless it was linked by hand without
      // the link option that brings that in.
      std::string error =
          "no window backend: link the program with the window library (raster::window, pkg-config raster-window), "
          "or call services::EnableWindowDisplay() before InitGraph";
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
        platform::ExitProgram(kDisplayFailure);
      }
      if (TerminalForAuto()) {
        if (std::unique_ptr<Display> terminal = OpenTerminal(error)) {
          display_ = std::move(terminal);
          kind_ = DisplayKind::kTerminal;
          return;
        }
      }
    }
    display_ = OpenHeadless();
    kind_ = DisplayKind::kHeadless;
  }

  // A snapshot was asked for of a program that ended well but never set
  // graphics mode: said, since the missing InitGraph is otherwise silent.
  static bool NoSnapshotFromAProgramWithoutGraphics() {
    if (!SnapshotAsked()) return false;
    std::fprintf(stderr, "snapshot: none written: the program never set graphics mode (InitGraph)\n");
    return true;
  }

  // Only a display that showed graphics mode leaves a snapshot: a program
  // that never reached graphics mode, or failed to open its display, leaves
  // an existing one as it was. The snapshot comes from video memory, so the
  // display may be closed by then.
  void LeaveGraphics() {
    if (graphics_shown_ && !SnapshotScreenIfAsked()) snapshot_failed_ = true;
    graphics_shown_ = false;
  }

  void Close() {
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
  bool ever_shown_ = false;  // graphics mode was on at some time
  bool changed_ = false;
  bool snapshot_failed_ = false;
  bool exit_file_failed_ = false;  // another file left at the end failed
};

// Lives until the very end of the program, past the exit hook.
Monitor& monitor() {
  static Monitor* const instance = new Monitor;
  return *instance;
}

// Runs last of everything that runs at exit, since it is registered before
// main: the other exit functions (the terminal's restore among them) have
// run, and only the buffered output is left to flush when the exit code has
// to change. glibc tells it the exit status; elsewhere (Windows) the status
// is the one the library's own exits asked for, and 0 for the rest.
void exit_hook(int status) {
  const int code = monitor().Exit(status);
  if (code != status) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
}

#if defined(__GLIBC__)
void exit_hook_with_status(int status, void* /*argument*/) { exit_hook(status); }
const bool exit_hook_registered = ::on_exit(exit_hook_with_status, nullptr) == 0;
#else
void exit_hook_without_status() { exit_hook(platform::ExitCodeAsked()); }
const bool exit_hook_registered = std::atexit(exit_hook_without_status) == 0;
#endif

}  // namespace

std::unique_ptr<Display> OpenHeadless() { return std::make_unique<Headless>(); }

void RegisterWindowFactory(WindowFactory factory) { window_factory = factory; }

void SetGridTextFont(const GridTextFont* font) { grid_text_font = font; }

const GridTextFont* GridTextFontSet() { return grid_text_font; }

void ConnectToAdapter() {
  static const bool connected = [] {
    platform::SetAdapterObserver(&monitor());
    platform::SetEventSource(&monitor());
    static_cast<void>(exit_hook_registered);
    return true;
  }();
  static_cast<void>(connected);
}

DisplayKind CurrentDisplayKind() { return monitor().Kind(); }

void DisplayLost(std::string_view reason) { monitor().Lost(reason); }

void ExitFileFailed() {
  static_cast<void>(exit_hook_registered);
  monitor().ExitFileFailed();
}

}  // namespace display
