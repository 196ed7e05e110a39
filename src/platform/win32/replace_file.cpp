// ReplaceFileWhole on Windows. The bytes are written to a temporary file in the
// target's folder and moved over the target only when they are complete
// (MoveFileExW replaces a file where rename cannot); what is at the target
// decides first whether it may be replaced at all.
#include "platform/replace_file.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>

#include "platform/keyboard.h"
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Step = ReplaceFailure::Step;

// The temporary name ends in a dot and this many random characters.
constexpr size_t kRandomLength = 6;
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Taken names tried before giving up; each try is one of 62^6 names.
constexpr int kNameTries = 100;

// Sets failure to the step and the system's error; false.
bool fail(ReplaceFailure& failure, Step step, DWORD error) {
  return failure.Set(step, error, SystemErrorMessage(error));
}

bool refuse(ReplaceFailure& failure, std::string reason) { return failure.Set(Step::kRefused, 0, std::move(reason)); }

// Whether the target may be written; false with the failure set. Only a new
// name or a file with one name that may be written qualifies.
bool may_write(const fs::path& target, ReplaceFailure& failure) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (target.filename().empty()) return refuse(failure, "it is a folder");
    return error == ERROR_FILE_NOT_FOUND || fail(failure, Step::kCreate, error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refuse(failure, "it is a folder");
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return refuse(failure, "it is read-only");
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return refuse(failure, "it is a device; only a regular file is replaced");
  const HANDLE file = ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION information{};
  DWORD links = 1;
  if (file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &information) != 0)
    links = information.nNumberOfLinks;
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return links <= 1 ||
         refuse(failure, "it has " + std::to_string(links) + " hard links, which replacing it would break");
}

// Creates a new file beside the target under a free random name; its
// handle, or INVALID_HANDLE_VALUE with the failure set.
HANDLE create_temporary(const fs::path& target, fs::path& temporary, ReplaceFailure& failure) {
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
  fail(failure, Step::kCreate, ::GetLastError());
  return INVALID_HANDLE_VALUE;
}

// Writes the bytes into the open temporary file and makes them durable;
// false with the failure set. The handle is closed either way.
bool write_whole(HANDLE file, std::span<const uint8_t> bytes, ReplaceFailure& failure) {
  DWORD put = 0;
  bool ok = true;
  if (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) == 0 || put != bytes.size() ||
      ::FlushFileBuffers(file) == 0)
    ok = fail(failure, Step::kWrite, ::GetLastError());
  if (::CloseHandle(file) == 0 && ok) ok = fail(failure, Step::kWrite, ::GetLastError());
  return ok;
}

// Ctrl+C or Ctrl+Break that came while the file was being put in place.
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
    RestoreTerminal();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  ControlHeldBack(const ControlHeldBack&) = delete;
  ControlHeldBack& operator=(const ControlHeldBack&) = delete;
};

// Writes the bytes under a temporary name beside the target and moves it
// over the target; false with the failure set, and no temporary file left.
bool replace_target(const fs::path& target, std::span<const uint8_t> bytes, ReplaceFailure& failure) {
  const ControlHeldBack held;
  fs::path temporary;
  const HANDLE file = create_temporary(target, temporary, failure);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = write_whole(file, bytes, failure);
  if (ok && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    ok = fail(failure, Step::kCreate, ::GetLastError());
  if (!ok) ::DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::span<const uint8_t> bytes, ReplaceFailure& failure) {
  failure = {};
  if (path.empty()) return fail(failure, Step::kCreate, ERROR_PATH_NOT_FOUND);
  if (path.find('\0') != std::string::npos) return fail(failure, Step::kCreate, ERROR_FILE_NOT_FOUND);
  const fs::path target(WideFromUtf8(path));
  return may_write(target, failure) && replace_target(target, bytes, failure);
}

}  // namespace platform
