// Standard input read as lines, merged with the characters typed into the
// display, which arrive through the input queue. Standard input is read in
// blocks; what follows a line's end stays in the block for the next read.
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/input_queue.h"
#include "platform/run_time_error.h"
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

enum class ReadResult { kBytes, kNone, kEnd };

[[noreturn]] void failed_read(int errno_value) {
  RunTimeError(kDiskReadError, std::string("cannot read standard input: ") + std::strerror(errno_value));
}

// Refills the block from standard input, which the wait has found readable:
// kNone when a non-blocking input has nothing after all. A device that
// reports an error and then reads as empty (a terminal that hung up) has
// failed, as a read under way when it hung up would have.
ReadResult read_block() {
  short events = 0;
  static_cast<void>(PollStandardInput(0, events));
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
    if (got > 0) {
      next = 0;
      filled = static_cast<size_t>(got);
      return ReadResult::kBytes;
    }
    if (got == 0 && (events & POLLERR) != 0) failed_read(EIO);
    if (got == 0) return ReadResult::kEnd;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::kNone;
    if (errno != EINTR) failed_read(errno);
  }
}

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

// Takes queued display input into line; true when Enter ended the line.
bool take_display_input(std::string& line) {
  while (const std::optional<char> key = TakeInput()) {
    if (*key == '\r') return true;
    if (line.size() < kLineLimit) line += *key;
  }
  return false;
}

}  // namespace

std::string ReadLine() {
  std::string line;
  for (;;) {
    if (take_display_input(line) || InputEnded() || take_buffered(line)) return line;
    if (!WaitUntil(WaitClock::time_point::max(), WakeOn::kInputOrStandardInput) || InputPending()) continue;
    if (read_block() == ReadResult::kEnd) return line;
  }
}

bool StandardInputBuffered() { return next < filled; }

}  // namespace platform
