/*
 * Sends the pending bytes to the descriptor as far as it takes them without waiting.
 */
#include "display/terminal_output.h"

#include <unistd.h>

#include <cerrno>

namespace display {

bool TerminalOutput::Flush() {
  while (Pending()) {
    const ssize_t put = ::write(fd_, pending_.data() + sent_, pending_.size() - sent_);
    if (put > 0) {
      sent_ += static_cast<size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // pending_ and sent_ stay, so the next call goes on at the first unsent byte.
      return false;
    } else {
      sent_ = pending_.size();
    }
  }
  pending_.clear();
  sent_ = 0;
  return true;
}

void TerminalOutput::Write(std::string_view bytes) {
  pending_.append(bytes);
  Flush();
}

}  // namespace display
