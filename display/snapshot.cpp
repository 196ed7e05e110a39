// PNG snapshots through libpng. The picture is written to a temporary file in
// the target's folder and renamed over the target only when it is complete.
#include "display/snapshot.h"

#include "platform/adapter.h"
#include "display/rgb565.h"

#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

using display::Blue8;
using display::Green8;
using display::Red8;

void RowToRgb(const uint16_t* pixels, uint8_t* rgb) {
  for (int x = 0; x < kScreenWidth; ++x) {
    *rgb++ = Red8(pixels[x]);
    *rgb++ = Green8(pixels[x]);
    *rgb++ = Blue8(pixels[x]);
  }
}

// Encodes into an open file; false when libpng reports an error.
bool EncodePng(std::FILE* file, std::span<const uint16_t, kScreenPixels> pixels, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  static std::array<uint8_t, size_t{kScreenWidth} * 3> row;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "the PNG encoder failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (size_t y = 0; y < static_cast<size_t>(kScreenHeight); ++y) {
    RowToRgb(pixels.data() + y * kScreenWidth, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Holds back the signals that end a program from a terminal or a service
// manager while it lives, so that the temporary file is renamed or removed
// before one of them ends the program; a signal that came meanwhile takes
// effect when it goes.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal_number);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

bool WritePng(const std::string& path, std::span<const uint16_t, kScreenPixels> pixels, std::string& error) {
  const SignalsHeldBack held;
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  static_cast<void>(::fchmod(fd, 0644));  // mkstemp makes the file private
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::string("cannot write: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  bool ok = EncodePng(file, pixels, error);
  if (std::fflush(file) != 0 || ::fsync(fd) != 0) {
    if (ok) error = "cannot write " + temporary + ": " + std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

void SnapshotScreenIfAsked() {
  const char* path = std::getenv("RASTER_SNAPSHOT");
  if (path == nullptr || *path == '\0') return;
  static std::array<uint16_t, kScreenPixels> pixels;
  std::memcpy(pixels.data(), ScreenBytes().data(), kScreenBytes);
  std::string error;
  if (!WritePng(path, pixels, error)) std::fprintf(stderr, "snapshot: %s\n", error.c_str());
}

}  // namespace platform
