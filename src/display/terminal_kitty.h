// The screen for a terminal that takes the kitty graphics protocol: the
// whole frame as a PNG picture (8-bit RGB, as a snapshot holds it), sent in
// base64 chunks of 4,096 bytes as image 1, placed at the picture's cells
// (terminal_picture.h's fit, which the terminal scales it into), replacing
// the one before; quiet (q=2), so the terminal answers nothing. Pure: no
// I/O; the terminal display asks the terminal first (KittyQuery) and writes
// the bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <raster/screen.h>
#include "display/terminal_picture.h"

namespace display {

// A query of the kitty protocol (a 1 x 1 picture, only asked about),
// followed by the primary device attributes request, which every terminal
// answers: a terminal that knows the protocol answers the first before the
// second.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// The pictures deleted, for the terminal's return to the shell.
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// What the terminal answered to kKittyQuery, read from the front of bytes.
struct KittyAnswer {
  bool complete = false;  // the device attributes came: nothing more will
  bool kitty = false;     // the kitty query was answered OK
  size_t used = 0;        // the answers' bytes at the front of bytes
};
[[nodiscard]] KittyAnswer ReadKittyAnswer(std::string_view bytes);

// Appends the bytes that show screen as image 1 at fit's cells.
void EncodeKittyFrame(std::span<const std::byte, graphics::kScreenBytes> screen, const TerminalFit& fit,
                      std::string& out);

}  // namespace display
