// PNG files to and from images on POSIX systems, through libpng, or where it
// is missing (the browser build) through stb, png_stb.h; Windows has
// image_file_win32.cpp. The file operations fail as the design's files do,
// with a run-time error that stops the program; what libpng finds wrong with
// a picture is reported as a tImageError instead.
//
// Reading takes any PNG to 8-bit RGBA with libpng's own transforms (palette
// and grey expanded, 16-bit channels scaled, a tRNS chunk made alpha, alpha
// added where there is none, interlacing undone) and no gamma, so the values
// are those the file stores; then each pixel becomes a colour word. Writing
// widens each word back by bit replication, which the rounding on reading
// undoes exactly.
#include <fcntl.h>
#ifdef RASTER_PNG_STB
#include "png/png_stb.h"
#else
#include <png.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <raster/graphics.h>
#include "png/image_pixels.h"
#include "platform/run_time_error.h"

namespace graphics {
namespace {

[[noreturn]] void file_error(int code, const char* what, const std::string& name, int error) {
  platform::RunTimeError(code, std::string(what) + " " + name + ": " + std::strerror(error));
}

// Opens name for reading (as the font is opened: without blocking on a FIFO
// that has no writer yet) or for writing over what is there, as a stdio
// stream; a failure stops the program with the run-time error of its cause.
std::FILE* open_file(const std::string& name, bool writing) {
  const char* what = writing ? "cannot create" : "cannot open";
  if (name.find('\0') != std::string::npos) file_error(platform::kFileNotFound, what, name, ENOENT);
  const int flags = (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    int code = error == EISDIR ? platform::kAccessDenied : platform::OpenErrorNumber(error);
    if (writing && code == platform::kDiskReadError) code = platform::kDiskWriteError;
    file_error(code, what, name, error);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    file_error(platform::kAccessDenied, what, name, EISDIR);
  }
  std::FILE* file = ::fdopen(fd, writing ? "wb" : "rb");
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

#ifdef RASTER_PNG_STB
// Decodes the PNG in file into image (png_stb.h): kNotPng for anything
// the decoder refuses, a failed read included (the caller tells that one
// apart).
tImageError decode_image(std::FILE* file, tColor transparent, tImage& image) {
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 65536> block;
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) bytes.insert(bytes.end(), block.data(), block.data() + got);
  if (std::ferror(file) != 0) return tImageError::kNotPng;
  return DecodePngWithStb(bytes, transparent, image);
}
#else
constexpr size_t kSignatureBytes = 8;

// libpng's own handlers print to standard error; ours only go back to the
// setjmp, leaving errno as a failed read or write left it.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// A picture as 8-bit RGBA rows, and the row pointers libpng fills through.
// It lives outside the function that calls setjmp, so that nothing that
// function changes after the setjmp is a local of its own.
struct Rgba {
  png_uint_32 width = 0, height = 0;
  std::vector<png_byte> bytes;
  std::vector<png_bytep> rows;
};

// Asks libpng for 8-bit RGBA, whatever the file holds.
void request_rgba(png_structp png, png_infop info) {
  const png_byte type = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency_chunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency_chunk) png_set_tRNS_to_alpha(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency_chunk) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// Decodes the PNG in file into out: kNotPng for anything libpng refuses, a
// failed read included (the caller tells that one apart).
tImageError decode(std::FILE* file, Rgba& out) {
  png_byte signature[kSignatureBytes];
  if (std::fread(signature, 1, kSignatureBytes, file) != kSignatureBytes ||
      png_sig_cmp(signature, 0, kSignatureBytes) != 0)
    return tImageError::kNotPng;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (png == nullptr) return tImageError::kNotPng;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return tImageError::kNotPng;
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, kSignatureBytes);
  // The size is judged here, not by libpng's default limit of a million.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  if (uint64_t{out.width} * out.height > static_cast<uint64_t>(kMaxImagePixels)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return tImageError::kTooLarge;
  }
  request_rgba(png, info);
  const size_t row_bytes = size_t{out.width} * 4;
  out.bytes.resize(row_bytes * out.height);
  out.rows.resize(out.height);
  for (size_t y = 0; y < out.height; ++y) out.rows[y] = out.bytes.data() + y * row_bytes;
  png_read_image(png, out.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return tImageError::kNone;
}

// Decodes the PNG in file into image, as decode tells.
tImageError decode_image(std::FILE* file, tColor transparent, tImage& image) {
  Rgba rgba;
  const tImageError result = decode(file, rgba);
  if (result == tImageError::kNone) image = ImageFromRgba(rgba.bytes.data(), rgba.width, rgba.height, transparent);
  return result;
}
#endif

#ifdef RASTER_PNG_STB
// Encodes a valid, non-empty image into file; false when the encoder or the
// write failed.
bool encode(std::FILE* file, const tImage& image, std::vector<uint8_t>&) {
  const std::vector<uint8_t> png = EncodePngWithStb(image);
  return !png.empty() && std::fwrite(png.data(), 1, png.size(), file) == png.size();
}
#else
// Encodes a valid, non-empty image into file; false when libpng reports an
// error, a failed write included. The row lives in the caller for the same
// reason as decode's picture.
bool encode(std::FILE* file, const tImage& image, std::vector<uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const auto width = static_cast<size_t>(image.Width), height = static_cast<size_t>(image.Height);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (size_t y = 0; y < height; ++y) {
    RowToRgba(image.Pixels.data() + y * width, width, image.Transparent, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
#endif

}  // namespace

tImageError LoadPng(const std::string& name, tImage& image) {
  std::FILE* file = open_file(name, false);
  errno = 0;
  tImage decoded;
  const tImageError result = decode_image(file, image.Transparent, decoded);
  if (std::ferror(file) != 0) file_error(platform::kDiskReadError, "cannot read", name, errno != 0 ? errno : EIO);
  close_file(file, name, platform::kDiskReadError);
  if (result == tImageError::kNone) image = std::move(decoded);
  return result;
}

tImageError SavePng(const std::string& name, const tImage& image) {
  if (!image.Valid() || image.Width == 0 || image.Height == 0) return tImageError::kNotValid;
  if (int64_t{image.Width} * image.Height > kMaxImagePixels) return tImageError::kTooLarge;
  std::FILE* file = open_file(name, true);
  std::vector<uint8_t> row(static_cast<size_t>(image.Width) * 4);
  errno = 0;
  if (!encode(file, image, row) || std::fflush(file) != 0) {
    const int error = errno;
    file_error(platform::kDiskWriteError, "cannot write", name, error != 0 ? error : EIO);
  }
  close_file(file, name, platform::kDiskWriteError);
  return tImageError::kNone;
}

}  // namespace graphics
