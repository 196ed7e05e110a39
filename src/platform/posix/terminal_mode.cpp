#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keyboard.h"
#include "platform/terminal_mode.h"

namespace platform {
namespace {

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal as it was, kept on a descriptor of our own so that it can be
// restored even if standard input is replaced meanwhile. Signal handlers read
// these, hence the atomic flag.
volatile std::sig_atomic_t terminal_changed = 0;
int terminal_fd = -1;
termios saved_modes{};
termios key_modes{};
// Set while the program is stopped (Ctrl-Z) out of key mode: continued in
// the foreground, it takes key mode again.
volatile std::sig_atomic_t stopped_in_key_mode = 0;

// The terminal taken as a screen: its descriptor, and the bytes that give it
// back and take it again, which the signal handlers write.
int screen_fd = -1;
char screen_enter[256];
size_t screen_enter_size = 0;
char screen_leave[256];
size_t screen_leave_size = 0;
volatile std::sig_atomic_t screen_taken = 0;
volatile std::sig_atomic_t stopped_with_screen = 0;  // given back for Ctrl-Z
volatile std::sig_atomic_t screen_retaken = 0;
// How long the last bytes may wait for a terminal that takes nothing (a
// stalled link), a tenth of a second at a time.
constexpr int kScreenWriteRounds = 20;

// Writes bytes whole to the non-blocking screen, waiting while the terminal
// takes no more; safe in a signal handler.
void write_to_screen(const char* bytes, size_t size) {
  const int saved_errno = errno;
  int rounds = 0;
  while (size > 0) {
    const ssize_t put = ::write(screen_fd, bytes, size);
    if (put > 0) {
      bytes += put;
      size -= static_cast<size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && rounds < kScreenWriteRounds) {
      pollfd writable{screen_fd, POLLOUT, 0};
      if (::poll(&writable, 1, 100) == 0) ++rounds;
    } else {
      break;
    }
  }
  errno = saved_errno;
}

void give_back_screen() {
  if (screen_taken == 0) return;
  screen_taken = 0;
  write_to_screen(screen_leave, screen_leave_size);
}

// What the program wrote to standard output while the screen was taken.
std::string held_output;

void write_held_output() {
  std::string_view rest = held_output;
  while (!rest.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    rest.remove_prefix(static_cast<size_t>(put));
  }
  held_output.clear();
  held_output.shrink_to_fit();
}

void restore_at_exit() {
  RestoreTerminal();
  write_held_output();
}

// Restores the terminal, then lets the signal do what it would have done.
void restore_on_signal(int signal_number) {
  RestoreTerminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Whether this program is in the terminal's foreground (or the terminal is
// not its controlling one): only then may it change the modes.
bool in_foreground() {
  const pid_t foreground = ::tcgetpgrp(terminal_fd);
  return foreground < 0 || foreground == ::getpgrp();
}

// Continued: key mode again, if it was left for the stop and the program is
// in the foreground; continued in the background (bg), at the later fg.
void take_key_mode_again(int) {
  if (!in_foreground()) return;
  const int saved_errno = errno;
  if (stopped_in_key_mode != 0) {
    if (::tcsetattr(terminal_fd, TCSANOW, &key_modes) == 0) terminal_changed = 1;
    stopped_in_key_mode = 0;
  }
  if (stopped_with_screen != 0) {
    screen_taken = 1;
    write_to_screen(screen_enter, screen_enter_size);
    stopped_with_screen = 0;
    screen_retaken = 1;
  }
  errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back as it was while the program is
// stopped; the stop itself is the signal's own.
void stop_with_the_terminal_given_back(int signal_number) {
  const int saved_errno = errno;
  if (screen_taken != 0) {
    give_back_screen();
    stopped_with_screen = 1;
  }
  if (terminal_changed != 0) {
    ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
    terminal_changed = 0;
    stopped_in_key_mode = 1;
  }
  std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  std::raise(signal_number);  // stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = stop_with_the_terminal_given_back;
  sigemptyset(&again.sa_mask);
  ::sigaction(signal_number, &again, nullptr);
  errno = saved_errno;
}

// Installs handler for signal_number unless the program ignores or handles
// the signal itself.
void handle_unless_taken(int signal_number, void (*handler)(int)) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ours {};
  ours.sa_handler = handler;
  sigemptyset(&ours.sa_mask);
  ::sigaction(signal_number, &ours, nullptr);
}

void restore_on_every_way_out() {
  static bool arranged = false;
  if (arranged) return;
  arranged = true;
  std::atexit(restore_at_exit);
  for (int signal_number : kRestoringSignals) handle_unless_taken(signal_number, restore_on_signal);
  handle_unless_taken(SIGTSTP, stop_with_the_terminal_given_back);
  handle_unless_taken(SIGCONT, take_key_mode_again);
}

}  // namespace

void EnterKeyMode() {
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
  key_modes = modes;
  restore_on_every_way_out();
  terminal_changed = 1;
  if (::tcsetattr(terminal_fd, TCSANOW, &modes) != 0) terminal_changed = 0;
}

bool InKeyMode() { return terminal_changed != 0; }

void LeaveKeyMode() {
  if (screen_taken != 0) return;  // the screen holds key mode
  stopped_in_key_mode = 0;
  if (terminal_changed == 0) return;
  ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
  terminal_changed = 0;
}

void RestoreTerminal() {
  give_back_screen();
  stopped_with_screen = 0;
  stopped_in_key_mode = 0;
  if (terminal_changed == 0) return;
  ::tcflush(terminal_fd, TCIFLUSH);
  ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
  terminal_changed = 0;
}

int TakeTerminalScreen(std::string_view enter, std::string_view leave) {
  if (screen_taken != 0 || stopped_with_screen != 0 || enter.size() > sizeof screen_enter ||
      leave.size() > sizeof screen_leave || ::isatty(STDOUT_FILENO) == 0)
    return -1;
  const char* name = ::ttyname(STDOUT_FILENO);
  const int fd = name != nullptr ? ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
  if (fd < 0) return -1;
  if (screen_fd >= 0) ::close(screen_fd);
  screen_fd = fd;
  std::memcpy(screen_enter, enter.data(), enter.size());
  screen_enter_size = enter.size();
  std::memcpy(screen_leave, leave.data(), leave.size());
  screen_leave_size = leave.size();
  EnterKeyMode();
  restore_on_every_way_out();
  screen_taken = 1;
  write_to_screen(screen_enter, screen_enter_size);
  return fd;
}

void GiveBackTerminalScreen() {
  stopped_with_screen = 0;
  give_back_screen();
  if (screen_fd >= 0) ::close(screen_fd);
  screen_fd = -1;
  LeaveKeyMode();
  write_held_output();
}

bool HoldStandardOutput(std::string_view text) {
  if (screen_taken == 0 && stopped_with_screen == 0) return false;
  held_output.append(text.substr(0, kHeldOutputLimit - std::min(kHeldOutputLimit, held_output.size())));
  return true;
}

bool TerminalScreenRetaken() {
  if (screen_retaken == 0) return false;
  screen_retaken = 0;
  return true;
}

}  // namespace platform
