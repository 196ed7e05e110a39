// Standard input read as lines, merged with the keys typed into the window.
// While a window is shown, standard input is polled between rounds of the
// window's events, so the window stays painted and responsive without a busy
// loop; otherwise the read simply blocks.
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "platform/adapter.h"
#include "platform/display.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

constexpr int kEventWaitMs = 16;

std::deque<char> window_keys;
bool window_closed = false;
// A line ended by CR may be followed by an LF that belongs to the same end.
bool skip_line_feed = false;

enum class ByteResult { kByte, kEnd };

ByteResult ReadStandardInputByte(char& byte) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return ByteResult::kByte;
    if (got == 0) return ByteResult::kEnd;
    if (errno != EINTR) RunTimeError(kDiskReadError, std::string("cannot read standard input: ") + std::strerror(errno));
  }
}

// Errors and hang-ups count as ready: the read that follows reports them.
bool StandardInputReady() {
  short events = 0;
  return PollStandardInput(events) != 0;
}

// Adds byte to line; true when it ends the line.
bool Take(char byte, std::string& line) {
  skip_line_feed = byte == '\r';
  if (byte == '\n' || byte == '\r') return true;
  line += byte;
  return false;
}

}  // namespace

std::string ReadLine() {
  std::string line;
  for (;;) {
    while (!window_keys.empty()) {
      const char key = window_keys.front();
      window_keys.pop_front();
      if (key == '\r') return line;
      line += key;
    }
    if (window_closed) return line;
    Display* display = CurrentDisplay();
    if (display != nullptr && display->Interactive() && !StandardInputReady()) {
      RefreshDisplay();
      display->HandleEvents(kEventWaitMs);
      continue;
    }
    char byte;
    if (ReadStandardInputByte(byte) == ByteResult::kEnd) return line;
    // A CR LF pair's LF after a CR-ended line is not an empty line of its own.
    if (skip_line_feed && byte == '\n') {
      skip_line_feed = false;
      continue;
    }
    if (Take(byte, line)) return line;
  }
}

int PollStandardInput(short& revents) {
  pollfd request{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&request, 1, 0);
  } while (ready < 0 && errno == EINTR);
  revents = request.revents;
  return ready;
}

void PushWindowKey(char key) { window_keys.push_back(key); }

bool WindowKeyWaiting() { return !window_keys.empty(); }

void CloseWindowKeyboard() { window_closed = true; }

}  // namespace platform
