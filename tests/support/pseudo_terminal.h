// A pseudo-terminal for the tests: the code under test reads the terminal
// end, the test types at the other. Both ends close with the object.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>

struct PseudoTerminal {
  int typist = -1;    // the end the test writes keys to
  int terminal = -1;  // the terminal itself; -1 when it could not be opened

  PseudoTerminal() {
    typist = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (typist < 0 || ::grantpt(typist) != 0 || ::unlockpt(typist) != 0) return;
    terminal = ::open(::ptsname(typist), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    if (terminal >= 0) ::close(terminal);
    if (typist >= 0) ::close(typist);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  [[nodiscard]] termios Modes() const {
    termios modes{};
    ::tcgetattr(terminal, &modes);
    return modes;
  }
  // Whether the terminal hands over input a line at a time.
  [[nodiscard]] bool LineEditing() const { return (Modes().c_lflag & ICANON) != 0; }
};

// Reads what waits in fd, a non-blocking descriptor (the typist's end),
// onto the end of into.
inline void ReadWaiting(int fd, std::string& into) {
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got <= 0) return;
    into.append(block, static_cast<size_t>(got));
  }
}

[[nodiscard]] inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}
