// Standard output (or another descriptor: standard error) sent to a file for
// as long as one of these lives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class StdoutCapture {
 public:
  explicit StdoutCapture(int fd = STDOUT_FILENO) : fd_(fd) {
    std::string pattern = (std::filesystem::temp_directory_path() / "raster-stdout-XXXXXX").string();
    const int file = ::mkstemp(pattern.data());
    if (file < 0) std::abort();
    path_ = pattern;
    saved_ = ::dup(fd_);
    ::dup2(file, fd_);
    ::close(file);
  }
  ~StdoutCapture() {
    ::dup2(saved_, fd_);
    ::close(saved_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Everything written so far.
  [[nodiscard]] std::string Text() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  int fd_;
  std::filesystem::path path_;
  int saved_ = -1;
};
