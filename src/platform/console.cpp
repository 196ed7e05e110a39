// Standard input read as lines, merged with the characters typed into the
// display, which arrive through the input queue. Standard input is read in
// blocks; what follows a line's end stays in the block for the next read.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/input_queue.h"
#include "platform/keyboard.h"
#include "platform/standard_streams.h"
#include "platform/wait.h"

namespace platform {
namespace {

constexpr size_t kBlockBytes = 16384;

// Bytes read from standard input and not yet taken: block[next, filled).
std::array<char, kBlockBytes> block;
size_t next = 0;
size_t filled = 0;
// A line ended by CR may be followed by an LF that belongs to the same end.
bool skip_line_feed = false;

}  // namespace

ReadResult ReadStandardInput() {
  // What is left moves to the front, so the new bytes follow it.
  if (next > 0) {
    std::memmove(block.data(), block.data() + next, filled - next);
    filled -= next;
    next = 0;
  }
  if (filled == block.size()) return ReadResult::kBytes;
  size_t got = 0;
  const ReadResult result = ReadStandardInputInto(block.data() + filled, block.size() - filled, got);
  filled += got;
  return result;
}

std::string_view BufferedStandardInput() { return {block.data() + next, filled - next}; }

void TakeStandardInput(size_t count) { next += std::min(count, filled - next); }

namespace {

// Takes buffered bytes into line, up to kLineLimit of them; true when the
// line's end was taken.
bool take_buffered(std::string& line) {
  while (next < filled) {
    const char byte = block[next++];
    // A CR LF pair's LF after a CR-ended line is not an empty line of its own.
    if (skip_line_feed && byte == '\n') {
      skip_line_feed = false;
      continue;
    }
    skip_line_feed = byte == '\r';
    if (byte == '\n' || byte == '\r') return true;
    if (line.size() < kLineLimit) line += byte;
  }
  return false;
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

std::string ReadLine() {
  LeaveKeyMode();
  std::string line;
  for (;;) {
    if (take_display_input(line) || InputEnded() || take_buffered(line)) return line;
    if (!WaitUntil(WaitClock::time_point::max(), WakeOn::kInputOrStandardInput) || InputPending()) continue;
    if (ReadStandardInput() == ReadResult::kEnd) return line;
  }
}


}  // namespace platform
