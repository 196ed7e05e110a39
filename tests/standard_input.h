// Standard input replaced by a pipe or a file in memory that holds a text,
// for the console and keyboard tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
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

// Standard input becomes a file in memory holding text, then the end of
// input. Unlike a pipe it takes a text of any length before anything reads
// it, and each read gets all it asks for, so where a read's block ends in
// the text is known.
inline void FeedStandardInputFromMemory(const std::string& text) {
  const int file = ::memfd_create("standard-input", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
  ::dup2(file, STDIN_FILENO);
  ::close(file);
}
