// Standard input read as lines, merged with the characters typed into the
// display, which arrive through the input queue. Standard input is read in
// blocks (standard_input_block.h); what follows a line's end stays in the
// block for the next read.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/input_queue.h"
#include "platform/keyboard.h"
#include "platform/standard_input_block.h"
#include "platform/standard_streams.h"
#include "platform/wait.h"

namespace platform {
namespace {

// A line ended by CR may be followed by an LF that belongs to the same end.
bool skip_line_feed = false;

// Takes buffered bytes into line, up to kLineLimit of them; true when the
// line's end was taken.
bool take_buffered(std::string& line) {
  if (StandardInputGivenToDisplay()) return false;
  const std::string_view bytes = BufferedStandardInput();
  size_t used = 0;
  bool ended = false;
  while (used < bytes.size() && !ended) {
    const char byte = bytes[used++];
    // A CR LF pair's LF after a CR-ended line is not an empty line of its own.
    if (skip_line_feed && byte == '\n') {
      skip_line_feed = false;
      continue;
    }
    skip_line_feed = byte == '\r';
    if (byte == '\n' || byte == '\r') {
      ended = true;
    } else if (line.size() < kLineLimit) {
      line += byte;
    }
  }
  TakeStandardInput(used);
  return ended;
}

// Takes the keys typed into the display into line; true when Enter ended the
// line. Backspace takes back the last character; keys without a character
// (the arrows, the function keys) add nothing.
bool take_display_input(std::string& line) {
  while (const std::optional<Key> key = TakeKey()) {
    const uint8_t c = key->character;
    if (c == '\r') return true;
    if (c == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (c != 0x00 && c != 0xE0 && line.size() < kLineLimit) {
      line += static_cast<char>(c);
    }
  }
  return false;
}

}  // namespace

}  // namespace platform

namespace services {
using namespace platform;

std::string ReadLine() {
  LeaveKeyMode();
  std::string line;
  for (;;) {
    if (take_display_input(line) || InputEnded() || take_buffered(line)) return line;
    if (!WaitUntil(WaitClock::time_point::max(), WakeOn::kInputOrStandardInput) || InputPending()) continue;
    if (ReadStandardInput() == ReadResult::kEnd) return line;
  }
}

}  // namespace services

namespace platform {


}  // namespace platform
