// The monitor of the emulated PC: it opens and closes a display as the
// adapter's mode changes, shows video memory when it may have changed, and
// leaves the snapshot when graphics mode ends.
#include "display/display.h"
#include "display/display_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "display/capture.h"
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

  // A present: its picture is stamped with the retrace it waited for, the
  // latest one before the window's first move.
  void WindowMoved(int /*position*/) override {
    if (!presented_) present_refresh_ = LatestRefresh();
    presented_ = true;
    changed_ = true;
  }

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
    FinishCaptures();
    return (snapshot_failed_ || exit_file_failed_) && status == 0 ? platform::kDiskWriteError : status;
  }

  void ExitFileFailed() { exit_file_failed_ = true; }

  // The window's capture key: starts a capture to name from the picture on
  // show, or ends the one under way and writes it, saying which on standard
  // error.
  void ToggleCapture(const std::string& name) {
    const std::string& program = platform::ProgramName();
    if (key_capture_ == nullptr) {
      key_capture_ = std::make_unique<GifCapture>(name);
      if (graphics_shown_) key_capture_->Frame(platform::ScreenBytes(), LatestRefresh());
      std::fprintf(stderr, "%s: capture started, to %s (Shift+F12 again ends it)\n", program.c_str(), name.c_str());
      return;
    }
    static_cast<void>(FinishKeyCapture());
  }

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
    if (!captures_asked_) {
      captures_asked_ = true;
      bool refused = false;
      capture_ = CaptureAskedFor(refused);
      if (refused) snapshot_failed_ = true;
    }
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

  // A snapshot or a capture was asked for of a program that ended well but
  // never set graphics mode: said, since the missing InitGraph is otherwise
  // silent.
  static bool NoSnapshotFromAProgramWithoutGraphics() {
    const bool snapshot = SnapshotAsked().has_value(), capture = CaptureAsked().has_value();
    if (snapshot) std::fprintf(stderr, "snapshot: none written: the program never set graphics mode (InitGraph)\n");
    if (capture) std::fprintf(stderr, "capture: none written: the program never set graphics mode (InitGraph)\n");
    return snapshot || capture;
  }

  // Only a display that showed graphics mode leaves a snapshot: a program
  // that never reached graphics mode, or failed to open its display, leaves
  // an existing one as it was. The snapshot comes from video memory, so the
  // display may be closed by then.
  void LeaveGraphics() {
    // A present that no wait has shown yet is on the screen all the same.
    if (graphics_shown_ && changed_) Shown();
    if (graphics_shown_ && !SnapshotScreenIfAsked()) snapshot_failed_ = true;
    graphics_shown_ = false;
  }

  // The refresh of the latest retrace, 0 before the first.
  static int64_t LatestRefresh() { return std::max<int64_t>(platform::Counters().last_retrace, 0); }

  // The screen shows video memory: a present's picture, or the cleared
  // screen of a mode set, for the chosen frames and the captures.
  void Shown() {
    changed_ = false;
    const ScreenBytes screen = platform::ScreenBytes();
    const int64_t refresh = presented_ ? present_refresh_ : LatestRefresh();
    if (presented_) frame_snapshots_.Presented(++presents_, screen);
    presented_ = false;
    if (capture_ != nullptr) capture_->Frame(screen, refresh);
    if (key_capture_ != nullptr) key_capture_->Frame(screen, refresh);
  }

  // The captures end with the program: RASTER_CAPTURE's fails the exit
  // code as the snapshot does, the window's is said as its key says it.
  void FinishCaptures() {
    if (!frame_snapshots_.Finish(presents_)) snapshot_failed_ = true;
    if (capture_ != nullptr) {
      std::string error;
      if (!capture_->Finish(LatestRefresh(), error)) {
        std::fprintf(stderr, "capture: %s\n", error.c_str());
        snapshot_failed_ = true;
      }
      capture_.reset();
    }
    if (key_capture_ != nullptr) static_cast<void>(FinishKeyCapture());
  }

  bool FinishKeyCapture() {
    const std::string& program = platform::ProgramName();
    std::string error;
    const bool written = key_capture_->Finish(LatestRefresh(), error);
    if (written)
      std::fprintf(stderr, "%s: capture saved as %s\n", program.c_str(), key_capture_->Path().c_str());
    else
      std::fprintf(stderr, "%s: capture failed: %s\n", program.c_str(), error.c_str());
    key_capture_.reset();
    return written;
  }

  void Close() {
    display_ = OpenHeadless();
    kind_ = DisplayKind::kNone;
  }

  void ShowIfChanged() {
    if (!changed_ || !graphics_shown_) return;
    display_->Show(platform::ScreenBytes());
    Shown();
  }

  std::unique_ptr<Display> display_ = OpenHeadless();
  DisplayKind kind_ = DisplayKind::kNone;
  bool graphics_shown_ = false;
  bool ever_shown_ = false;  // graphics mode was on at some time
  bool changed_ = false;
  bool snapshot_failed_ = false;
  bool exit_file_failed_ = false;  // another file left at the end failed
  bool presented_ = false;         // the window moved since the screen was last shown
  int64_t present_refresh_ = 0;    // the retrace before that move
  int64_t presents_ = 0;           // presents shown so far
  FrameSnapshots frame_snapshots_;
  bool captures_asked_ = false;    // RASTER_CAPTURE has been read
  std::unique_ptr<GifCapture> capture_;      // RASTER_CAPTURE's
  std::unique_ptr<GifCapture> key_capture_;  // the window key's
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

void ToggleCapture(const std::string& name) { monitor().ToggleCapture(name); }

void ExitFileFailed() {
  static_cast<void>(exit_hook_registered);
  monitor().ExitFileFailed();
}

}  // namespace display
