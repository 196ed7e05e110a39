// The link count from the file's own information: the C++ library's
// hard_link_count does not tell it on Windows.
#include "sound/hard_links.h"

#include <windows.h>

namespace sound {

uintmax_t HardLinks(const std::filesystem::path& file) {
  const HANDLE handle = ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
  ::CloseHandle(handle);
  return known ? information.nNumberOfLinks : 1;
}

}  // namespace sound
