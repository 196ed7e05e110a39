/*
 * Reads a file through POSIX calls into a buffer that Refill loads, and reports a failed open or
 * read as a RunTimeError with a code and the system's reason. The descriptor is -1 once closed,
 * which tells the destructor that nothing is left to close.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/run_time_error.h"

namespace platform {
namespace {

[[noreturn]] void fail(int code, const std::string& what, const std::string& name, int errno_value,
                       const std::string& note = {}) {
  const std::string cause = what + " " + name + ": " + std::strerror(errno_value);
  RunTimeError(code, note.empty() ? cause : cause + " (" + note + ")");
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(std::string name, const std::string& open_note) : name_(std::move(name)) {
  do {
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fail(OpenErrorNumber(errno), "cannot open", name_, errno, open_note);
  // Opened without blocking so that a FIFO with no writer cannot hang the
  // open; reads block again as usual.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info {};
  // open lets a directory through for reading, so it is turned away here with EISDIR's text.
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    fail(kAccessDenied, "cannot open", name_, EISDIR, open_note);
  }
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReadOnlyFile::Refill() {
  next_ = 0;
  filled_ = 0;
  ssize_t got;
  do {
    got = ::read(fd_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) fail(kDiskReadError, "cannot read", name_, errno);
  if (got == 0) at_end_ = true;
  filled_ = static_cast<size_t>(got);
}

void ReadOnlyFile::Close() {
  // fd_ is cleared before the close, so that neither a second Close nor the destructor closes the
  // same number again.
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) fail(kDiskReadError, "cannot close", name_, errno);
}

}  // namespace platform
