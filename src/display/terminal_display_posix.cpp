// The emulated screen in the terminal that standard output writes to: the
// alternate screen with the cursor hidden, the picture of terminal_picture.h
// in 24-bit colour where COLORTERM says truecolor (or 24bit) or the terminal,
// asked, says it has RGB or Tc (XTGETTCAP), else in the 256-colour palette, fitted again whenever the terminal's size changes
// (SIGWINCH wakes the display to redraw). Each frame goes out through
// TerminalOutput without waiting: while the last one has not gone whole, new
// frames are skipped, and the latest is sent once it has. A screen of
// nothing but grid text goes as its characters (terminal_picture.h), read
// in the font that InitGraph gave (SetGridTextFont). A terminal that says,
// asked within kAnswerLimit, that it takes kitty's pictures or sixel images
// gets a frame that is not grid text, whenever it changed, whole as such a
// picture (terminal_graphics.h) instead of half blocks.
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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "display/display.h"
#include "display/terminal_graphics.h"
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

// The pictures a terminal takes besides characters.
enum class Pictures { kNone, kKitty, kSixel };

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
// How long the terminal may take to answer whether it knows kitty's pictures.
constexpr std::chrono::milliseconds kAnswerLimit{300};

std::atomic<uint64_t> frames_sent{0};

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

// What the terminal was found to take, asked or by COLORTERM.
struct Abilities {
  Pictures pictures = Pictures::kNone;
  bool true_colour = false;
};

TerminalColours colours_of(const Abilities& abilities) {
  const std::string_view colour_term = services::Setting("COLORTERM").value_or("");
  return colour_term == "truecolor" || colour_term == "24bit" || abilities.true_colour ? TerminalColours::kTrueColour
                                                                                       : TerminalColours::kPalette256;
}

int poll_milliseconds(WaitClock::duration left) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms >= INT_MAX ? -1 : static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fd, bool owns_input, const Abilities& abilities)
      : output_(fd), owns_input_(owns_input), pictures_(abilities.pictures), colours_(colours_of(abilities)) {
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
    // Sixel needs the cell's pixels; a terminal that does not say them gets
    // half blocks.
    const int cell_width = size.ws_xpixel / std::max(columns, 1), cell_height = size.ws_ypixel / std::max(rows, 1);
    std::string bytes;
    if (pictures_ == Pictures::kKitty || (pictures_ == Pictures::kSixel && cell_width > 0 && cell_height > 0)) {
      EncodeGraphics(screen, columns, rows, cell_width, cell_height, bytes);
    } else {
      picture_.Encode(screen, columns, rows, colours_, bytes, GridTextFontSet());
    }
    if (bytes.empty()) return;
    output_.Write(bytes);
    frames_sent.fetch_add(1, std::memory_order_relaxed);
  }

  // Grid text as text; anything else as a kitty or sixel picture, sent
  // again only when the screen changed, after a clear when the terminal's
  // size did.
  void EncodeGraphics(std::span<const std::byte, graphics::kScreenBytes> screen, int columns, int rows,
                      int cell_width, int cell_height, std::string& bytes) {
    std::vector<GridCell> grid;
    const GridTextFont* font = GridTextFontSet();
    if (font != nullptr && columns >= 80 && rows >= 30 && ReadTextGrid(screen, *font, grid)) {
      if (kitty_shown_ && pictures_ == Pictures::kKitty) bytes += kKittyDeleteAll;
      kitty_shown_ = false;
      picture_.Encode(screen, columns, rows, colours_, bytes, font);
      return;
    }
    const bool sixel = pictures_ == Pictures::kSixel;
    const TerminalFit fit = FitToTerminal(columns, sixel ? rows - 1 : rows);
    const bool fresh = !kitty_shown_ || fit.columns != kitty_fit_.columns || fit.rows != kitty_fit_.rows ||
                       fit.left != kitty_fit_.left || fit.top != kitty_fit_.top;
    if (!fresh && std::memcmp(kitty_screen_.data(), screen.data(), screen.size()) == 0) return;
    if (fresh) bytes += "\x1b[0m\x1b[2J";
    if (sixel) {
      EncodeSixelFrame(screen, fit, cell_width, cell_height, bytes);
    } else {
      EncodeKittyFrame(screen, fit, bytes);
    }
    kitty_screen_.assign(screen.begin(), screen.end());
    kitty_fit_ = fit;
    kitty_shown_ = true;
    picture_.Forget();  // text after the picture clears it first
  }

  void HandleWhatCame() {
    if (resized()) frame_waiting_ = true;
    if (platform::TerminalScreenRetaken()) {
      picture_.Forget();
      kitty_shown_ = false;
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
      if (key) static_cast<void>(platform::TypedKey(*key));
    }
  }

  void Mouse(const platform::TerminalMouse& mouse) {
    const ScreenPoint at = TerminalCellToScreen(kitty_shown_ ? kitty_fit_ : picture_.Fit(), mouse.column, mouse.row);
    platform::MouseMoved(at.x, at.y);
    if (!mouse.wheel && mouse.button < 3) platform::MouseButton(mouse.button, mouse.down);
  }

  TerminalOutput output_;
  TerminalPicture picture_;
  const bool owns_input_;
  const Pictures pictures_;  // what the terminal said it takes
  const TerminalColours colours_;
  bool kitty_shown_ = false;  // the terminal shows kitty_screen_ at kitty_fit_, as a kitty or sixel picture
  std::vector<std::byte> kitty_screen_;
  TerminalFit kitty_fit_;
  bool frame_waiting_ = false;  // a frame was skipped, or the terminal needs it again
  bool input_ended_ = false;
  std::optional<WaitClock::time_point> escape_since_;
};

// Asks the terminal (standard input and output) whether it takes kitty's
// pictures or sixel images and 24-bit colour, waiting up to kAnswerLimit for
// the answers, which are taken from the input; kitty's first where it takes
// both. The Linux console, which would print the question, is not asked.
Abilities terminal_abilities() {
  if (services::Setting("TERM").value_or("") == "linux") return {};
  platform::EnterKeyMode();
  if (!platform::InKeyMode()) return {};
  std::string_view query = kGraphicsQuery;
  while (!query.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, query.data(), query.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return {};
    query.remove_prefix(static_cast<size_t>(put));
  }
  const WaitClock::time_point deadline = WaitClock::now() + kAnswerLimit;
  for (;;) {
    const GraphicsAnswer answer = ReadGraphicsAnswer(platform::BufferedStandardInput());
    if (answer.complete) {
      platform::TakeStandardInput(answer.used);
      return {answer.kitty ? Pictures::kKitty : answer.sixel ? Pictures::kSixel : Pictures::kNone, answer.true_colour};
    }
    const WaitClock::time_point now = WaitClock::now();
    if (now >= deadline || !platform::StandardInputReady(poll_milliseconds(deadline - now)) ||
        platform::ReadStandardInput() == platform::ReadResult::kEnd) {
      platform::TakeStandardInput(answer.used);
      return {};
    }
  }
}

}  // namespace

uint64_t TerminalFramesSent() { return frames_sent.load(std::memory_order_relaxed); }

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
  const Abilities abilities = owns_input ? terminal_abilities() : Abilities{};
  const bool kitty = abilities.pictures == Pictures::kKitty;
  std::string enter(kEnterScreen);
  if (owns_input) enter += kEnterMouse;
  std::string leave(kitty ? kKittyDeleteAll : "");
  leave += kLeave;
  watch_resizes();
  const int fd = platform::TakeTerminalScreen(enter, leave);
  if (fd < 0) {
    error = "the terminal cannot be opened for writing";
    return nullptr;
  }
  return std::make_unique<TerminalDisplay>(fd, owns_input, abilities);
}

}  // namespace display
