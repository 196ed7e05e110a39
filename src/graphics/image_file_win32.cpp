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

[[noreturn]] void file_error(int code, const char* what, const std::string& name, DWORD error) {
  platform::RunTimeError(code, std::string(what) + " " + name + ": " + platform::SystemErrorMessage(error));
}

// Opens name for reading; a failure stops the program with the run-time
// error of its cause.
HANDLE open_file(const std::string& name) {
  const char* what = "cannot open";
  if (name.find('\0') != std::string::npos) file_error(platform::kFileNotFound, what, name, ERROR_FILE_NOT_FOUND);
  const HANDLE file = ::CreateFileW(platform::WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    file_error(platform::OpenErrorNumberFromSystem(error), what, name, error);
  }
  return file;
}

// Reads up to count bytes of file, fewer only at its end; a failed read
// stops the program with run-time error 100.
size_t read_some(HANDLE file, const std::string& name, uint8_t* into, size_t count) {
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto asked = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (::ReadFile(file, into + done, asked, &got, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      file_error(platform::kDiskReadError, "cannot read", name, error);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

tImageError LoadPng(const std::string& name, tImage& image) {
  const HANDLE file = open_file(name);
  // Read chunk by chunk (png::Decode): nothing past IEND, nor past the
  // signature of a file that is not a PNG, nor more than png::kMaxFileBytes.
  const png::ReadBytes read = [file, &name](uint8_t* into, size_t count) { return read_some(file, name, into, count); };
  tImage decoded;
  const tImageError result = DecodeImage(read, image.Transparent, decoded);
  if (::CloseHandle(file) == 0) file_error(platform::kDiskReadError, "cannot close", name, ::GetLastError());
  if (result == tImageError::kNone) image = std::move(decoded);
  return result;
}

}  // namespace graphics
