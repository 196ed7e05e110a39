// PNG files to images on POSIX systems, through the PNG codec (png/png.h);
// Windows has image_file_win32.cpp, and SavePng is save_png.cpp. The file
// operations fail as the design's files do, with a run-time error that stops
// the program; what the codec finds wrong with a picture is reported as a
// tImageError instead.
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

[[noreturn]] void file_error(int code, const char* what, const std::string& name, int error) {
  platform::RunTimeError(code, std::string(what) + " " + name + ": " + std::strerror(error));
}

// Opens name for reading (as the font is opened: without blocking on a FIFO
// that has no writer yet) as a stdio stream; a failure stops the program with
// the run-time error of its cause.
std::FILE* open_file(const std::string& name) {
  const char* what = "cannot open";
  if (name.find('\0') != std::string::npos) file_error(platform::kFileNotFound, what, name, ENOENT);
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    file_error(error == EISDIR ? platform::kAccessDenied : platform::OpenErrorNumber(error), what, name, error);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    file_error(platform::kAccessDenied, what, name, EISDIR);
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    file_error(platform::OpenErrorNumber(error), what, name, error);
  }
  return file;
}

// Closes file; a failure stops the program with code.
void close_file(std::FILE* file, const std::string& name, int code) {
  if (std::fclose(file) != 0) file_error(code, "cannot close", name, errno);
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

tImageError LoadPng(const std::string& name, tImage& image) {
  std::FILE* file = open_file(name);
  errno = 0;
  tImage decoded;
  const tImageError result = decode_image(file, image.Transparent, decoded);
  if (std::ferror(file) != 0) file_error(platform::kDiskReadError, "cannot read", name, errno != 0 ? errno : EIO);
  close_file(file, name, platform::kDiskReadError);
  if (result == tImageError::kNone) image = std::move(decoded);
  return result;
}

}  // namespace graphics
