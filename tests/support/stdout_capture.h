// Standard output (or another descriptor: standard error) sent to a file for
// as long as one of these lives.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class StdoutCapture {
 public:
#if defined(_WIN32)
  // The library writes through the system's handle of the stream, which is
  // what changes; the C run-time's descriptor stays (and with it gtest's
  // own output).
  explicit StdoutCapture(int fd = 1) : stream_(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE) {
    path_ = std::filesystem::temp_directory_path() / ("raster-stdout-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                                      std::to_string(++count_));
    file_ = ::CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) std::abort();
    saved_ = ::GetStdHandle(stream_);
    ::SetStdHandle(stream_, file_);
  }
  ~StdoutCapture() {
    ::SetStdHandle(stream_, saved_);
    ::CloseHandle(file_);
#else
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
#endif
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
#if defined(_WIN32)
  DWORD stream_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE saved_ = nullptr;
  static inline int count_ = 0;
#else
  int fd_;
  int saved_ = -1;
#endif
  std::filesystem::path path_;
};
