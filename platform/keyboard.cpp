#include "platform/keyboard.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/input_queue.h"
#include "platform/standard_streams.h"
#include "platform/terminal_keys.h"
#include "platform/wait.h"

namespace platform {
namespace {

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal as it was, kept on a descriptor of our own so that it can be
// restored even if standard input is replaced meanwhile. Signal handlers read
// these, hence the atomic flag.
volatile std::sig_atomic_t terminal_changed = 0;
int terminal_fd = -1;
termios saved_modes{};

void restore_at_exit() { RestoreTerminal(); }

// Restores the terminal, then lets the signal do what it would have done.
void restore_on_signal(int signal_number) {
  RestoreTerminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void restore_on_every_way_out() {
  static bool arranged = false;
  if (arranged) return;
  arranged = true;
  std::atexit(restore_at_exit);
  for (int signal_number : kRestoringSignals) {
    struct sigaction current {};
    // Signals the program ignores or handles itself are left alone.
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction restoring {};
    restoring.sa_handler = restore_on_signal;
    sigemptyset(&restoring.sa_mask);
    ::sigaction(signal_number, &restoring, nullptr);
  }
}

// On a terminal, keys arrive one by one instead of a line at a time, and are
// not echoed.
void enter_key_mode() {
  if (terminal_changed != 0 || ::isatty(STDIN_FILENO) == 0) return;
  // A background job that changed the terminal's modes would be stopped.
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  if (foreground >= 0 && foreground != ::getpgrp()) return;
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return;
  if (terminal_fd >= 0) ::close(terminal_fd);
  terminal_fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (terminal_fd < 0) return;
  saved_modes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  restore_on_every_way_out();
  terminal_changed = 1;
  if (::tcsetattr(terminal_fd, TCSANOW, &modes) != 0) terminal_changed = 0;
}

// How long the rest of an escape sequence may take to come: an Esc alone is
// the Escape key once this has passed without more.
constexpr std::chrono::milliseconds kEscapePause{50};

// A key decoded from the bytes read from standard input, taking them; an
// escape sequence that has begun waits up to kEscapePause for its end.
std::optional<Key> standard_input_key() {
  for (;;) {
    size_t used = 0;
    const std::optional<Key> key = DecodeTerminalKey(BufferedStandardInput(), false, used);
    TakeStandardInput(used);
    if (key) return key;
    if (used != 0) continue;  // a sequence that stands for no key
    if (BufferedStandardInput().empty()) return std::nullopt;
    // The start of a sequence: its rest, or the Escape key.
    if (WaitUntil(WaitClock::now() + kEscapePause, WakeOn::kInputOrStandardInput) && !InputPending() &&
        ReadStandardInput() == ReadResult::kBytes)
      continue;
    const std::optional<Key> alone = DecodeTerminalKey(BufferedStandardInput(), true, used);
    TakeStandardInput(used);
    if (alone) return alone;
  }
}

// A key from standard input is waiting, or bytes that will make one. The
// input is asked how many bytes wait, so they stay where they are; only an
// input that cannot say (a device such as /dev/null) is read, into the block
// that ReadLine and ReadKey take from, to tell its end from a byte.
bool standard_input_ended = false;

bool standard_input_key_waiting() {
  if (!BufferedStandardInput().empty()) return true;
  short events = 0;
  if (PollStandardInput(0, events) <= 0) return false;
  int count = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &count) == 0) {
    // Readable with nothing to read is the end, except on a terminal,
    // which may still get keys.
    if (count == 0 && ::isatty(STDIN_FILENO) == 0) standard_input_ended = true;
    return count > 0;
  }
  const ReadResult got = ReadStandardInput();
  if (got == ReadResult::kEnd) standard_input_ended = true;
  return got == ReadResult::kBytes && !BufferedStandardInput().empty();
}

}  // namespace

Key ReadKey() {
  enter_key_mode();
  for (;;) {
    HandleEventsNow();
    if (const std::optional<Key> key = TakeKey()) return *key;
    if (InputEnded()) return kNoKey;
    if (const std::optional<Key> key = standard_input_key()) return *key;
    if (standard_input_ended) {
      // Only the display can still give a key.
      if (!EventsCanCome()) return kNoKey;
      WaitUntil(WaitClock::time_point::max(), WakeOn::kInput);
      continue;
    }
    if (WaitUntil(WaitClock::time_point::max(), WakeOn::kInputOrStandardInput) && !InputPending())
      standard_input_ended = ReadStandardInput() == ReadResult::kEnd;
  }
}

bool KeyAvailable() {
  enter_key_mode();
  HandleEventsNow();
  return KeyQueued() || standard_input_key_waiting();
}

std::optional<Key> PeekKeyboard() {
  if (!KeyAvailable()) return std::nullopt;
  if (const std::optional<Key> key = PeekKey()) return key;
  size_t used = 0;
  const std::optional<Key> key = DecodeTerminalKey(BufferedStandardInput(), true, used);
  if (!key && used != 0) {
    TakeStandardInput(used);
    return PeekKeyboard();
  }
  return key;
}

bool KeysCanCome() { return KeyAvailable() || EventsCanCome() || !standard_input_ended; }

bool KeyDown(uint8_t scan) {
  HandleEventsNow();
  return KeyHeld(scan);
}

uint8_t ShiftState() {
  HandleEventsNow();
  return ShiftFlags();
}

bool KeyWaiting() { return KeyAvailable(); }

void HandleWindowClose() { HandleClosing(); }

bool WindowCloseRequested() {
  HandleEventsNow();
  return CloseRequested();
}

void LeaveKeyMode() {
  if (terminal_changed == 0) return;
  ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
  terminal_changed = 0;
}

void RestoreTerminal() {
  if (terminal_changed == 0) return;
  ::tcflush(terminal_fd, TCIFLUSH);
  ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
  terminal_changed = 0;
}

}  // namespace platform
