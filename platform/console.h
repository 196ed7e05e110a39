// The console: standard input read as lines, and the keyboard of the window.
#pragma once

#include <string>

namespace platform {

// Reads one line from standard input (or typed in the window) and returns it
// without its end. A line ends at LF, CR LF or CR; the end of input, or the
// window being closed, ends it too and is no error. A failed read stops the
// program with run-time error 100.
std::string ReadLine();

// Polls standard input without waiting, again when a signal interrupts the
// poll: poll's result (1 ready, 0 not, -1 failed), its events in revents.
int PollStandardInput(short& revents);

// Keys typed in the window, as the bytes they stand for ('\r' for Enter).
void PushWindowKey(char key);
// True when a key typed in the window waits to be read; takes nothing.
[[nodiscard]] bool WindowKeyWaiting();
// The window was closed: what is typed ends here.
void CloseWindowKeyboard();

}  // namespace platform
