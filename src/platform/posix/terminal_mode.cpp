#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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
  restore_on_every_way_out();
  terminal_changed = 1;
  if (::tcsetattr(terminal_fd, TCSANOW, &modes) != 0) terminal_changed = 0;
}

bool InKeyMode() { return terminal_changed != 0; }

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
