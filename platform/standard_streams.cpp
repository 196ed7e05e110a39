#include "platform/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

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

void IgnoreBrokenPipe() {
  static const bool decided = [] {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  static_cast<void>(decided);
}

int PollStandardInput(int timeout_ms, short& revents) {
  pollfd request{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&request, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  revents = request.revents;
  return ready;
}

}  // namespace platform
