#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/run_time_error.h"
#include "platform/standard_streams.h"
#include "platform/record.h"
#include "platform/terminal_mode.h"

namespace platform {
namespace {

// Polls standard input for reading: poll's result (1 ready, 0 not, -1
// failed), its events in revents.
int poll_standard_input(int timeout_ms, short& revents) {
  pollfd request{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&request, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  revents = request.revents;
  return ready;
}

[[noreturn]] void failed_read(int errno_value) {
  RunTimeError(kDiskReadError, std::string("cannot read standard input: ") + std::strerror(errno_value));
}

}  // namespace

}  // namespace platform

namespace services {
using namespace platform;

void PrepareStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int ends[2];
    if (::pipe(ends) != 0) continue;
    // The lower numbers are open, so the pipe takes fd itself: keep the end
    // that cannot do what the stream does, under fd, and drop the other.
    const int keep = fd == STDIN_FILENO ? ends[1] : ends[0];
    const int drop = fd == STDIN_FILENO ? ends[0] : ends[1];
    if (drop != fd) ::close(drop);
    if (keep != fd) {
      ::dup2(keep, fd);
      ::close(keep);
    }
  }
  IgnoreBrokenPipe();
}

}  // namespace services

namespace platform {

void IgnoreBrokenPipe() {
  static const bool decided = [] {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  static_cast<void>(decided);
}

bool HostStandardInputReady(int timeout_ms) {
  short events = 0;
  return poll_standard_input(timeout_ms, events) != 0;
}

ReadResult HostReadStandardInputInto(char* room, size_t size, size_t& got) {
  got = 0;
  short events = 0;
  static_cast<void>(poll_standard_input(0, events));
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, room, size);
    if (read > 0) {
      got = static_cast<size_t>(read);
      return ReadResult::kBytes;
    }
    if (read == 0 && (events & POLLERR) != 0) failed_read(EIO);
    if (read == 0) return ReadResult::kEnd;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::kNone;
    if (errno != EINTR) failed_read(errno);
  }
}

std::optional<bool> HostStandardInputBytesWaiting(bool& ended) {
  int count = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &count) != 0) return std::nullopt;
  // Readable with nothing to read is the end, except on a terminal, which
  // may still get keys.
  if (count == 0 && ::isatty(STDIN_FILENO) == 0) ended = true;
  return count > 0;
}

size_t WriteSomeStandardOutput(std::string_view text, std::string& reason) {
  if (HoldStandardOutput(text)) return text.size();
  for (;;) {
    const ssize_t put = ::write(STDOUT_FILENO, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put > 0) return static_cast<size_t>(put);
    reason = put < 0 ? std::strerror(errno) : "nothing was written";
    return 0;
  }
}

}  // namespace platform
