// The emulated screen in the terminal that standard output writes to: the
// alternate screen with the cursor hidden, the picture of terminal_picture.h
// in 24-bit colour where COLORTERM says truecolor (or 24bit), else in the
// 256-colour palette, fitted again whenever the terminal's size changes
// (SIGWINCH wakes the display to redraw). Each frame goes out through
// TerminalOutput without waiting: while the last one has not gone whole, new
// frames are skipped, and the latest is sent once it has. A screen of
// nothing but grid text goes as its characters (terminal_picture.h), read
// in the font that InitGraph gave (SetGridTextFont).
//
// Where standard input is a terminal, its input is the display's: mouse
// reporting is on (xterm's SGR form, any motion), the keys go to the input
// queue as the window's do (an Esc alone after 50 ms, as the keyboard reads
// the terminal) and the mouse reports to the mouse driver in screen pixels.
// The terminal is given back (terminal_mode.h) when the display closes and
// on every other way out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "display/display.h"
#include "display/terminal_output.h"
#include "display/terminal_picture.h"
#include "platform/adapter.h"
#include "platform/input_queue.h"
#include "platform/mouse.h"
#include "platform/standard_input_block.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_mode.h"
#include <raster/settings.h>

namespace display {
namespace {

using platform::WaitClock;

// Alternate screen on, cursor hidden; then the mouse: button presses,
// moves with a button held, any move, reported in the SGR form.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kEnterMouse = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// All of it undone, the colours back to the terminal's own. The alternate
// screen is erased first: a terminal resized meanwhile may keep the rows
// beyond its old size when it goes back to the main screen (tmux 3.3 does).
constexpr std::string_view kLeave =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";

// As the keyboard waits for the rest of an escape sequence (keyboard.cpp).
constexpr std::chrono::milliseconds kEscapePause{50};
constexpr int kDefaultColumns = 80, kDefaultRows = 24;

// SIGWINCH writes to this pipe, which the display's wait polls.
int resize_pipe[2] = {-1, -1};

void note_resize(int) {
  const int saved_errno = errno;
  const char byte = 1;
  static_cast<void>(::write(resize_pipe[1], &byte, 1));
  errno = saved_errno;
}

// Made once: the pipe and the handler, unless the program handles SIGWINCH
// itself; the terminal's size is asked at every frame all the same.
void watch_resizes() {
  static const bool watching = [] {
    if (::pipe2(resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction current {};
    if (::sigaction(SIGWINCH, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return true;
    struct sigaction ours {};
    ours.sa_handler = note_resize;
    ours.sa_flags = SA_RESTART;
    sigemptyset(&ours.sa_mask);
    ::sigaction(SIGWINCH, &ours, nullptr);
    return true;
  }();
  static_cast<void>(watching);
}

bool resized() {
  char bytes[64];
  bool any = false;
  while (resize_pipe[0] >= 0 && ::read(resize_pipe[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

TerminalColours colours_asked() {
  const std::string_view colour_term = services::Setting("COLORTERM").value_or("");
  return colour_term == "truecolor" || colour_term == "24bit" ? TerminalColours::kTrueColour
                                                               : TerminalColours::kPalette256;
}

int poll_milliseconds(WaitClock::duration left) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms >= INT_MAX ? -1 : static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(int fd, bool owns_input)
      : output_(fd), owns_input_(owns_input), colours_(colours_asked()) {
    if (owns_input_) {
      platform::GiveStandardInputToDisplay(true);
      platform::SetMousePresent(true);
    }
  }

  ~TerminalDisplay() override {
    if (owns_input_) {
      platform::SetMousePresent(false);
      platform::GiveStandardInputToDisplay(false);
    }
    platform::GiveBackTerminalScreen();
  }

  void Show(std::span<const std::byte, graphics::kScreenBytes> screen) override {
    if (!output_.Flush()) {
      frame_waiting_ = true;
      return;
    }
    Send(screen);
  }

  void HandleEvents(WaitClock::duration timeout) override {
    HandleWhatCame();
    if (timeout <= WaitClock::duration::zero()) return;
    if (escape_since_) timeout = std::min<WaitClock::duration>(timeout, *escape_since_ + kEscapePause - WaitClock::now());
    pollfd fds[3] = {{resize_pipe[0], POLLIN, 0},
                     {output_.Descriptor(), static_cast<short>(output_.Pending() ? POLLOUT : 0), 0},
                     {STDIN_FILENO, static_cast<short>(ReadsInput() ? POLLIN : 0), 0}};
    if (::poll(fds, 3, poll_milliseconds(timeout)) > 0 && fds[2].revents != 0) ReadInput();
    HandleWhatCame();
  }

  // A wait without the display's events sleeps in one go; with them it
  // comes here: while it has input, output to send, or a resize to follow.
  [[nodiscard]] bool HasEvents() const override { return owns_input_ || output_.Pending() || frame_waiting_; }

 private:
  void Send(std::span<const std::byte, graphics::kScreenBytes> screen) {
    frame_waiting_ = false;
    winsize size{};
    int columns = kDefaultColumns, rows = kDefaultRows;
    if (::ioctl(output_.Descriptor(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
    }
    std::string bytes;
    picture_.Encode(screen, columns, rows, colours_, bytes, GridTextFontSet());
    if (!bytes.empty()) output_.Write(bytes);
  }

  void HandleWhatCame() {
    if (resized()) frame_waiting_ = true;
    if (platform::TerminalScreenRetaken()) {
      picture_.Forget();
      frame_waiting_ = true;
    }
    const bool drained = output_.Flush();
    if (frame_waiting_ && drained) Send(platform::ScreenBytes());
    if (owns_input_) TakeInput();
  }

  // Standard input is read while the key buffer has room for what it brings.
  [[nodiscard]] bool ReadsInput() const { return owns_input_ && !input_ended_ && !platform::KeyBufferFull(); }

  void ReadInput() {
    if (platform::ReadStandardInput() != platform::ReadResult::kEnd) return;
    // The terminal hung up: its user has gone, as with a window closed.
    input_ended_ = true;
    platform::RequestClose();
  }

  // Takes the mouse reports and keys at the front of what was read, the
  // keys while the buffer has room.
  void TakeInput() {
    for (;;) {
      const std::string_view bytes = platform::BufferedStandardInput();
      if (bytes.empty() || platform::KeyBufferFull()) {
        if (bytes.empty()) escape_since_.reset();
        return;
      }
      size_t used = 0;
      if (const std::optional<platform::TerminalMouse> mouse = platform::DecodeTerminalMouse(bytes, used)) {
        Mouse(*mouse);
        platform::TakeStandardInput(used);
        continue;
      }
      const bool complete = input_ended_ || (escape_since_ && WaitClock::now() >= *escape_since_ + kEscapePause);
      const std::optional<services::Key> key = platform::DecodeTerminalKey(bytes, complete, used);
      if (used == 0) {
        // The start of a sequence: its rest, or the Escape key after the pause.
        if (!escape_since_) escape_since_ = WaitClock::now();
        return;
      }
      escape_since_.reset();
      platform::TakeStandardInput(used);
      if (key) static_cast<void>(platform::PushKey(*key));
    }
  }

  void Mouse(const platform::TerminalMouse& mouse) {
    const ScreenPoint at = TerminalCellToScreen(picture_.Fit(), mouse.column, mouse.row);
    platform::MouseMoved(at.x, at.y);
    if (!mouse.wheel && mouse.button < 3) platform::MouseButton(mouse.button, mouse.down);
  }

  TerminalOutput output_;
  TerminalPicture picture_;
  const bool owns_input_;
  const TerminalColours colours_;
  bool frame_waiting_ = false;  // a frame was skipped, or the terminal needs it again
  bool input_ended_ = false;
  std::optional<WaitClock::time_point> escape_since_;
};

}  // namespace

std::unique_ptr<Display> OpenTerminal(std::string& error) {
  if (::isatty(STDOUT_FILENO) == 0) {
    error = "standard output is not a terminal";
    return nullptr;
  }
  // A background job would draw over the shell, or be stopped for it.
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  if (foreground >= 0 && foreground != ::getpgrp()) {
    error = "the program is not in the terminal's foreground";
    return nullptr;
  }
  const bool owns_input = ::isatty(STDIN_FILENO) != 0;
  std::string enter(kEnterScreen);
  if (owns_input) enter += kEnterMouse;
  watch_resizes();
  const int fd = platform::TakeTerminalScreen(enter, kLeave);
  if (fd < 0) {
    error = "the terminal cannot be opened for writing";
    return nullptr;
  }
  return std::make_unique<TerminalDisplay>(fd, owns_input);
}

}  // namespace display
