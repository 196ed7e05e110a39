// Keys from the bytes a terminal sends: the characters themselves, control
// characters as Ctrl with a letter, and the usual escape sequences of xterm
// and the VT terminals for the arrows, Home, End, PgUp, PgDn, Ins, Del and
// F1 to F12, with their Shift, Alt and Ctrl forms; Esc before another key is
// Alt with that key. A redirected standard input is read the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/services.h"

namespace platform {

// The first key of bytes, and in used how many bytes it took. complete: no
// more bytes follow soon, so an Esc that no sequence follows is the Escape
// key (and one that begins a sequence that never ends, Alt with the byte
// after it). Nothing with used 0 when bytes is empty, or when it is the start
// of an escape sequence and complete is false: more bytes are needed to
// tell. Nothing with used > 0: an escape sequence it does not know, which
// stands for no key and is skipped. A sequence whose parameters run on past
// any key's (32 bytes) is such a one, skipped whole to its final byte across
// calls, so that the bytes after it decode the same however they are split.
[[nodiscard]] std::optional<Key> DecodeTerminalKey(std::string_view bytes, bool complete, size_t& used);

// A mouse report of xterm's SGR form (mode 1006), CSI < b ; column ; row and
// M for a press or a move, m for a release: b's low two bits are the button
// (0 left, 1 middle, 2 right, 3 none), 32 marks a move, 64 the wheel; 4, 8
// and 16 are Shift, Alt and Ctrl.
struct TerminalMouse {
  int button = 3;  // the driver's numbering: 0 left, 1 right, 2 middle; 3 none
  bool down = false;    // the button went or is down (M), or up (m)
  bool wheel = false;   // a wheel turn, which only moves the pointer
  int column = 0, row = 0;  // the cell, counted from 0
};

// The mouse report that bytes begins with, and in used its length. Nothing
// with used 0 when bytes does not begin with a whole one (more bytes may make
// one; DecodeTerminalKey tells the rest).
[[nodiscard]] std::optional<TerminalMouse> DecodeTerminalMouse(std::string_view bytes, size_t& used);

}  // namespace platform
