#include <windows.h>

#include "platform/dos_file.h"
#include "platform/run_time_error.h"
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

[[noreturn]] void fail(int code, const std::string& what, const std::string& name, DWORD error,
                       const std::string& note = {}) {
  const std::string cause = what + " " + name + ": " + SystemErrorMessage(error);
  RunTimeError(code, note.empty() ? cause : cause + " (" + note + ")");
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(std::string name, const std::string& open_note) : name_(std::move(name)) {
  // Others may read, write and even rename or delete the file while it is
  // open, as on a system without locks; a folder cannot be opened this way.
  const HANDLE file = ::CreateFileW(WideFromUtf8(name_).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    fail(OpenErrorNumberFromSystem(error), "cannot open", name_, error, open_note);
  }
  handle_ = file;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

void ReadOnlyFile::Refill() {
  next_ = 0;
  filled_ = 0;
  DWORD got = 0;
  if (::ReadFile(handle_, buffer_, sizeof buffer_, &got, nullptr) == 0) {
    const DWORD error = ::GetLastError();
    // A pipe whose writer has gone has ended, as at a file's end.
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) fail(kDiskReadError, "cannot read", name_, error);
  }
  if (got == 0) at_end_ = true;
  filled_ = got;
}

void ReadOnlyFile::Close() {
  void* const handle = handle_;
  handle_ = nullptr;
  if (handle != nullptr && ::CloseHandle(handle) == 0) fail(kDiskReadError, "cannot close", name_, ::GetLastError());
}

}  // namespace platform
