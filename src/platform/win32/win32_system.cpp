/*
 * Turns UTF-8 names into the wide text that system calls take, and system error codes into message
 * text or a run-time error number; the functions share no state.
 */
#include "platform/win32/win32_system.h"

#include <windows.h>

#include "platform/run_time_error.h"

namespace platform {

std::wstring WideFromUtf8(std::string_view text) {
  // The conversion call fails on a length of zero, so empty text is answered before it.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Without a buffer the call only measures. The size is given, so no terminating null is counted:
  // "abc" measures 3.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string SystemErrorMessage(unsigned long error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  // System messages end in a full stop and CR LF; without them the text fits inside a longer
  // report.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

int OpenErrorNumberFromSystem(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return kAccessDenied;
    default:
      return kDiskReadError;
  }
}

}  // namespace platform
