// Standard input replaced by a pipe that holds a text, for the console and
// keyboard tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// Standard input becomes a pipe holding text, then the end of input; with
// end false the writing end stays open, so more could still come.
inline void FeedStandardInput(const std::string& text, bool end = true) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  if (end) ::close(fds[1]);
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
}
