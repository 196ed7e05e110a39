// The Windows console in key mode: no line editing and no echo; its key
// events are then read as they come (standard_streams_win32.cpp).
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/terminal_mode.h"

namespace platform {
namespace {

// The console's input modes as they were; the console control handler runs
// on a thread of its own, hence the atomic flag.
std::atomic<bool> console_changed = false;
HANDLE console_input = nullptr;
DWORD saved_mode = 0;

void restore_at_exit() { RestoreTerminal(); }

// Ctrl+C, Ctrl+Break and the console being closed restore the modes, then
// let the next handler (the system's: the program ends) do its part.
BOOL WINAPI restore_on_control(DWORD /*event*/) {
  RestoreTerminal();
  return FALSE;
}

void restore_on_every_way_out() {
  static bool arranged = false;
  if (arranged) return;
  arranged = true;
  std::atexit(restore_at_exit);
  ::SetConsoleCtrlHandler(restore_on_control, TRUE);
}

}  // namespace

void EnterKeyMode() {
  if (console_changed) return;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || ::GetConsoleMode(input, &mode) == 0) return;
  console_input = input;
  saved_mode = mode;
  restore_on_every_way_out();
  const DWORD keys = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  console_changed = ::SetConsoleMode(input, keys) != 0;
}

bool InKeyMode() { return console_changed; }

void LeaveKeyMode() {
  if (!console_changed) return;
  ::SetConsoleMode(console_input, saved_mode);
  console_changed = false;
}

void RestoreTerminal() {
  if (!console_changed) return;
  ::FlushConsoleInputBuffer(console_input);
  ::SetConsoleMode(console_input, saved_mode);
  console_changed = false;
}

// The console shows no picture: the terminal display is for the terminals
// of other systems.
int TakeTerminalScreen(std::string_view /*enter*/, std::string_view /*leave*/) { return -1; }

void GiveBackTerminalScreen() {}

bool TerminalScreenRetaken() { return false; }

bool HoldStandardOutput(std::string_view /*text*/) { return false; }

}  // namespace platform
