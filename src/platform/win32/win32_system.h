// What the Windows files of the platform share: names as the system takes
// them, and its error codes as reports and run-time errors give them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A UTF-8 name as the wide text the system's calls take.
[[nodiscard]] std::wstring WideFromUtf8(std::string_view text);

// The system's own message for an error code (GetLastError), without its
// line end.
[[nodiscard]] std::string SystemErrorMessage(unsigned long error);

// The run-time error number for a failed open: the system's error codes 2
// to 5 are the DOS ones; names the system cannot take count as a path not
// found, a file another program holds as access denied.
[[nodiscard]] int OpenErrorNumberFromSystem(unsigned long error);

}  // namespace platform
