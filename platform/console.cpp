// Standard input read as lines, merged with the characters typed into the
// display, which arrive through the input queue.
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/input_queue.h"
#include "platform/run_time_error.h"
#include "platform/standard_streams.h"
#include "platform/wait.h"

namespace platform {
namespace {

// A line ended by CR may be followed by an LF that belongs to the same end.
bool skip_line_feed = false;

enum class ByteResult { kByte, kNone, kEnd };

[[noreturn]] void failed_read(int errno_value) {
  RunTimeError(kDiskReadError, std::string("cannot read standard input: ") + std::strerror(errno_value));
}

// One byte of standard input, which the wait has found readable: kNone when
// a non-blocking input has nothing after all. A device that reports an error
// and then reads as empty (a terminal that hung up) has failed, as a read
// under way when it hung up would have.
ByteResult read_standard_input_byte(char& byte) {
  short events = 0;
  static_cast<void>(PollStandardInput(0, events));
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return ByteResult::kByte;
    if (got == 0 && (events & POLLERR) != 0) failed_read(EIO);
    if (got == 0) return ByteResult::kEnd;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ByteResult::kNone;
    if (errno != EINTR) failed_read(errno);
  }
}

// Adds byte to line; true when it ends the line.
bool take(char byte, std::string& line) {
  skip_line_feed = byte == '\r';
  if (byte == '\n' || byte == '\r') return true;
  line += byte;
  return false;
}

// Takes queued display input into line; true when Enter ended the line.
bool take_display_input(std::string& line) {
  while (const std::optional<char> key = TakeInput()) {
    if (*key == '\r') return true;
    line += *key;
  }
  return false;
}

}  // namespace

std::string ReadLine() {
  std::string line;
  for (;;) {
    if (take_display_input(line) || InputEnded()) return line;
    if (!WaitUntil(WaitClock::time_point::max(), WakeOn::kInputOrStandardInput) || InputPending()) continue;
    char byte;
    const ByteResult got = read_standard_input_byte(byte);
    if (got == ByteResult::kEnd) return line;
    if (got == ByteResult::kNone) continue;
    // A CR LF pair's LF after a CR-ended line is not an empty line of its own.
    if (skip_line_feed && byte == '\n') {
      skip_line_feed = false;
      continue;
    }
    if (take(byte, line)) return line;
  }
}

}  // namespace platform
