// PNG snapshots on Windows, through the stb encoder. The picture is written
// to a temporary file in the target's folder and moved over the target only
// when it is complete (MoveFileExW replaces a file where rename cannot);
// what is at the target decides first whether it may be replaced at all.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string_view>

#include "png/png.h"
#include "display/snapshot.h"
#include "platform/keyboard.h"
#include "platform/win32/win32_system.h"

namespace display {
namespace {

namespace fs = std::filesystem;

// The temporary name ends in a dot and this many random characters.
constexpr size_t kRandomLength = 6;
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Taken names tried before giving up; each try is one of 62^6 names.
constexpr int kNameTries = 100;

// Whether the target may be written; false with the reason set. Only a new
// name or a file with one name that may be written qualifies.
bool may_write(const fs::path& target, std::string& reason) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND && !target.filename().empty()) return true;
    reason = target.filename().empty() ? "it is a folder" : platform::SystemErrorMessage(error);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "it is a folder";
  } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    reason = "it is read-only";
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    reason = "it is a device; only a regular file is replaced";
  }
  if (!reason.empty()) return false;
  const HANDLE file = ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION information{};
  if (file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &information) != 0 &&
      information.nNumberOfLinks > 1)
    reason = "it has " + std::to_string(information.nNumberOfLinks) + " hard links, which replacing it would break";
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return reason.empty();
}

// Creates a new file beside the target under a free random name; its
// handle, or INVALID_HANDLE_VALUE with the reason set.
HANDLE create_temporary(const fs::path& target, fs::path& temporary, std::string& reason) {
  static std::mt19937_64 random{std::random_device{}() ^ ::GetTickCount64() ^ ::GetCurrentProcessId()};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::wstring stem = target.filename().wstring() + L".";
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::wstring name = stem;
    for (size_t k = 0; k < kRandomLength; ++k) name += static_cast<wchar_t>(kNameCharacters[random() % kNameCharacters.size()]);
    temporary = folder / name;
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  reason = platform::SystemErrorMessage(::GetLastError());
  return INVALID_HANDLE_VALUE;
}

// Writes the picture into the open temporary file and makes it durable;
// false with the reason set. The handle is closed either way.
bool write_whole(HANDLE file, ScreenBytes screen, std::string& reason) {
  const std::vector<uint8_t> png = png::Encode(png::ScreenPicture(screen));
  DWORD put = 0;
  bool ok = !png.empty();
  if (!ok) reason = "the PNG encoder failed";
  if (ok && (::WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &put, nullptr) == 0 ||
             put != png.size() || ::FlushFileBuffers(file) == 0)) {
    reason = platform::SystemErrorMessage(::GetLastError());
    ok = false;
  }
  if (::CloseHandle(file) == 0 && ok) {
    reason = platform::SystemErrorMessage(::GetLastError());
    ok = false;
  }
  return ok;
}

// Ctrl+C or Ctrl+Break that came while the snapshot was being put in place.
std::atomic<bool> control_came = false;

BOOL WINAPI hold_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  control_came = true;
  return TRUE;
}

// While it lives, Ctrl+C and Ctrl+Break wait: the temporary file is then
// moved or removed before they end the program, which they do when this
// goes, with the code the system's own handler gives them.
class ControlHeldBack {
 public:
  ControlHeldBack() { ::SetConsoleCtrlHandler(hold_control, TRUE); }
  ~ControlHeldBack() {
    ::SetConsoleCtrlHandler(hold_control, FALSE);
    if (!control_came) return;
    platform::RestoreTerminal();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  ControlHeldBack(const ControlHeldBack&) = delete;
  ControlHeldBack& operator=(const ControlHeldBack&) = delete;
};

// Writes the picture under a temporary name beside the target and moves it
// over the target; false with the reason set, and no temporary file left.
bool replace_target(const fs::path& target, ScreenBytes screen, std::string& reason) {
  const ControlHeldBack held;
  fs::path temporary;
  const HANDLE file = create_temporary(target, temporary, reason);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = write_whole(file, screen, reason);
  if (ok && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    reason = platform::SystemErrorMessage(::GetLastError());
    ok = false;
  }
  if (!ok) ::DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, ScreenBytes screen, std::string& error) {
  const fs::path target(platform::WideFromUtf8(path));
  std::string reason;
  if (!path.empty() && may_write(target, reason) && replace_target(target, screen, reason)) return true;
  if (path.empty()) reason = platform::SystemErrorMessage(ERROR_PATH_NOT_FOUND);
  error = "cannot write " + path + ": " + reason;
  return false;
}

}  // namespace display
