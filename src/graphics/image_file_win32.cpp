// PNG files to images on Windows, through the PNG codec (png/png.h, stb
// there); SavePng is save_png.cpp. The file operations fail as the design's
// files do, with a run-time error that stops the program; what the decoder
// finds wrong with a picture is reported as a tImageError instead.
#include <windows.h>

#include <cstdint>
#include <string>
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

// Opens name for reading, or for writing over what is there; a failure stops
// the program with the run-time error of its cause.
HANDLE open_file(const std::string& name, bool writing) {
  const char* what = writing ? "cannot create" : "cannot open";
  if (name.find('\0') != std::string::npos) file_error(platform::kFileNotFound, what, name, ERROR_FILE_NOT_FOUND);
  const HANDLE file = ::CreateFileW(platform::WideFromUtf8(name).c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, writing ? CREATE_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    int code = platform::OpenErrorNumberFromSystem(error);
    if (writing && code == platform::kDiskReadError) code = platform::kDiskWriteError;
    file_error(code, what, name, error);
  }
  return file;
}

// The whole file; a failed read stops the program with run-time error 100.
std::vector<uint8_t> read_whole(HANDLE file, const std::string& name) {
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(file, block, sizeof block, &got, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      file_error(platform::kDiskReadError, "cannot read", name, error);
    }
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), block, block + got);
  }
}

}  // namespace

tImageError LoadPng(const std::string& name, tImage& image) {
  const HANDLE file = open_file(name, false);
  const std::vector<uint8_t> bytes = read_whole(file, name);
  if (::CloseHandle(file) == 0) file_error(platform::kDiskReadError, "cannot close", name, ::GetLastError());
  return DecodeImage(bytes, image.Transparent, image);
}

}  // namespace graphics
