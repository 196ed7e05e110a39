// Bytes for a terminal on a link that may be slow: written to a non-blocking
// descriptor without ever waiting, what does not go now kept to go later.
// The terminal display encodes a frame only when the last one has gone
// whole, so a slow link skips frames and later sends the latest instead of
// queueing every one.
#pragma once

#include <string>
#include <string_view>

namespace display {

class TerminalOutput {
 public:
  // fd: a non-blocking descriptor that stays the caller's.
  explicit TerminalOutput(int fd) : fd_(fd) {}

  // Writes what is pending, as much as goes now; true when nothing is left.
  // A descriptor that fails (the terminal gone) throws the bytes away.
  bool Flush();
  // Adds bytes after what is pending and writes what goes now.
  void Write(std::string_view bytes);
  [[nodiscard]] bool Pending() const { return sent_ < pending_.size(); }
  [[nodiscard]] int Descriptor() const { return fd_; }

 private:
  int fd_;
  std::string pending_;
  size_t sent_ = 0;  // how much of pending_ has gone
};

}  // namespace display
