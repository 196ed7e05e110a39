// The system's own words for the errors that reports give: strerror's on
// POSIX systems, FormatMessage's on Windows (whose words differ between
// Windows itself and wine).
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/win32_system.h"

inline std::string NoSuchFileText() { return platform::SystemErrorMessage(ERROR_FILE_NOT_FOUND); }
#else
#include <cerrno>
#include <cstring>

inline std::string NoSuchFileText() { return std::strerror(ENOENT); }
#endif
