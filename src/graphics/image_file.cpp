// PNG files to images on POSIX systems, through the PNG codec (png/png.h);
// Windows has image_file_win32.cpp, and SavePng is save_png.cpp. A failed
// file operation is reported with the run-time error it stands for (which
// LoadPng, image_load.cpp, stops the program with); what the codec finds
// wrong with a picture is a tImageError.
//
// Reading takes any PNG to 8-bit RGBA, its values as the file stores them;
// then each pixel becomes a colour word, rounded so that SavePng's widening
// by bit replication comes back exactly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <raster/graphics.h>
#include "png/image_pixels.h"
#include "png/png.h"
#include "platform/run_time_error.h"

namespace graphics {
namespace {

// Records the failure of what on name, with the system's reason.
void file_error(tFileError& error, int code, const char* what, const std::string& name, int cause) {
  error = {code, std::string(what) + " " + name + ": " + std::strerror(cause)};
}

// Opens name for reading (as the font is opened: without blocking on a FIFO
// that has no writer yet) as a stdio stream; null with the run-time error of
// its cause in error when it cannot.
std::FILE* open_file(const std::string& name, tFileError& error) {
  const char* what = "cannot open";
  if (name.find('\0') != std::string::npos) {
    file_error(error, platform::kFileNotFound, what, name, ENOENT);
    return nullptr;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int cause = errno;
    file_error(error, cause == EISDIR ? platform::kAccessDenied : platform::OpenErrorNumber(cause), what, name, cause);
    return nullptr;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    file_error(error, platform::kAccessDenied, what, name, EISDIR);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int cause = errno;
    ::close(fd);
    file_error(error, platform::OpenErrorNumber(cause), what, name, cause);
  }
  return file;
}

// Decodes the PNG in file into image, read chunk by chunk (png::Decode):
// kNotPng for anything that is not a whole PNG, a failed read included (the
// caller tells that one apart). Nothing past IEND is read, nor past the
// signature of a file that is not a PNG, nor more than png::kMaxFileBytes.
tImageError decode_image(std::FILE* file, tColor transparent, tImage& image) {
  const png::ReadBytes read = [file](uint8_t* into, size_t count) { return std::fread(into, 1, count, file); };
  return DecodeImage(read, transparent, image);
}

}  // namespace

tImageError TryLoadPng(const std::string& name, tImage& image, tFileError& error) {
  error = {};
  std::FILE* file = open_file(name, error);
  if (file == nullptr) return tImageError::kFileError;
  errno = 0;
  tImage decoded;
  const tImageError result = decode_image(file, image.Transparent, decoded);
  if (std::ferror(file) != 0) file_error(error, platform::kDiskReadError, "cannot read", name, errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && error.Code == 0) file_error(error, platform::kDiskReadError, "cannot close", name, errno);
  if (error.Code != 0) return tImageError::kFileError;
  if (result == tImageError::kNone) image = std::move(decoded);
  return result;
}

}  // namespace graphics
