// PNG files to images on Windows, through the PNG codec (png/png.h, stb
// there); SavePng is save_png.cpp. The file operations fail as the design's
// files do, with a run-time error that stops the program; what the decoder
// finds wrong with a picture is reported as a tImageError instead.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <raster/graphics.h>
#include "png/image_pixels.h"
#include "platform/run_time_error.h"
#include "platform/win32/win32_system.h"

namespace graphics {
namespace {

// Records the failure of what on name, with the system's reason.
void file_error(tFileError& error, int code, const char* what, const std::string& name, DWORD cause) {
  error = {code, std::string(what) + " " + name + ": " + platform::SystemErrorMessage(cause)};
}

// Opens name for reading; INVALID_HANDLE_VALUE with the run-time error of
// its cause in error when it cannot.
HANDLE open_file(const std::string& name, tFileError& error) {
  const char* what = "cannot open";
  if (name.find('\0') != std::string::npos) {
    file_error(error, platform::kFileNotFound, what, name, ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE file = ::CreateFileW(platform::WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD cause = ::GetLastError();
    file_error(error, platform::OpenErrorNumberFromSystem(cause), what, name, cause);
  }
  return file;
}

// Reads up to count bytes of file, fewer only at its end; a failed read is
// recorded in error (run-time error 100) and reads as the end.
size_t read_some(HANDLE file, const std::string& name, uint8_t* into, size_t count, tFileError& error) {
  size_t done = 0;
  while (done < count && error.Code == 0) {
    DWORD got = 0;
    const auto asked = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (::ReadFile(file, into + done, asked, &got, nullptr) == 0) {
      file_error(error, platform::kDiskReadError, "cannot read", name, ::GetLastError());
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

tImageError TryLoadPng(const std::string& name, tImage& image, tFileError& error) {
  error = {};
  const HANDLE file = open_file(name, error);
  if (file == INVALID_HANDLE_VALUE) return tImageError::kFileError;
  // Read chunk by chunk (png::Decode): nothing past IEND, nor past the
  // signature of a file that is not a PNG, nor more than png::kMaxFileBytes.
  const png::ReadBytes read = [file, &name, &error](uint8_t* into, size_t count) {
    return read_some(file, name, into, count, error);
  };
  tImage decoded;
  const tImageError result = DecodeImage(read, image.Transparent, decoded);
  if (::CloseHandle(file) == 0 && error.Code == 0)
    file_error(error, platform::kDiskReadError, "cannot close", name, ::GetLastError());
  if (error.Code != 0) return tImageError::kFileError;
  if (result == tImageError::kNone) image = std::move(decoded);
  return result;
}

}  // namespace graphics
