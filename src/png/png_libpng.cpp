// The PNG codec on libpng, reading from and writing to memory.
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

#include "png/chunks.h"
#include "png/png.h"

namespace png {
namespace {

// libpng's own handlers print to standard error; ours only go back to the
// setjmp.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// The file being read: what is left of it.
struct Source {
  std::span<const uint8_t> rest;
};

// libpng asks for the next count bytes; a file that ends first is cut off.
void read_from_memory(png_structp png, png_bytep out, size_t count) {
  auto* const source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->rest.size()) png_error(png, "cut off");
  std::memcpy(out, source->rest.data(), count);
  source->rest = source->rest.subspan(count);
}

void write_to_memory(png_structp png, png_bytep data, size_t count) {
  auto* const bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + count);
}
void flush_memory(png_structp) {}

// The checked file with its IDAT chunks joined into one, in the first one's
// place. libpng refuses image data that is not one whole zlib stream with its
// right Adler-32 inflating to exactly the bytes the picture needs (benign
// errors are errors here), except for bytes after the stream in a later IDAT
// chunk, which it skips and stb's codec refuses: in one chunk they are bytes
// after the stream in that chunk, which libpng refuses too. So the image data
// is inflated once, by libpng.
std::vector<uint8_t> with_one_idat(std::span<const uint8_t> checked) {
  std::vector<uint8_t> file(checked.begin(), checked.begin() + kSignatureBytes);
  std::vector<uint8_t> image_data;
  const auto put_chunk = [&file](std::string_view type, std::span<const uint8_t> data) {
    const auto length = static_cast<uint32_t>(data.size());
    for (const int shift : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(length >> shift));
    const size_t start = file.size();
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data.begin(), data.end());
    const auto crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), file.data() + start, static_cast<uInt>(file.size() - start)));
    for (const int shift : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(crc >> shift));
  };
  bool joined = false;
  ForEachChunk(checked, [&](std::string_view type, std::span<const uint8_t> data) {
    if (type == "IDAT") {
      image_data.insert(image_data.end(), data.begin(), data.end());
      return;
    }
    if (!image_data.empty() && !joined) {
      put_chunk("IDAT", image_data);
      joined = true;
    }
    put_chunk(type, data);
  });
  return file;
}

// Asks libpng for 8-bit RGBA, whatever the file holds; for a palette
// picture, for its indices, a byte each (ApplyPalette gives the colours).
void request_rgba(png_structp png, png_infop info) {
  const png_byte type = png_get_color_type(png, info);
  png_set_interlace_handling(png);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
    png_read_update_info(png, info);
    return;
  }
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency_chunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency_chunk) png_set_tRNS_to_alpha(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency_chunk) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
}

// The row pointers libpng reads through. The picture and they live outside
// the functions that call setjmp, so that nothing those change after the
// setjmp is a local of their own.
std::vector<png_bytep> rows_of(Picture& picture) {
  std::vector<png_bytep> rows(picture.height);
  const size_t row_bytes = size_t{picture.width} * picture.channels;
  for (size_t y = 0; y < picture.height; ++y) rows[y] = picture.bytes.data() + y * row_bytes;
  return rows;
}

Decoded read_png(png_structp png, png_infop info, Picture& rgba, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return Decoded::kNotPng;
  // The chunk walker judged the size and the chunks already; libpng's own
  // limit of a million pixels would refuse pictures the walker allows.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // The walker leaves out every chunk libpng would have to allocate for (text,
  // profiles); this limit keeps it so should one get through.
  png_set_chunk_malloc_max(png, kMaxFileBytes);
  // What libpng only warns of by default is damage too (image data that is
  // too long, a bad Adler-32), as stb's decoder (png_stb.cpp) refuses it.
  png_set_benign_errors(png, 0);
  png_read_info(png, info);
  request_rgba(png, info);
  rgba.width = png_get_image_width(png, info);
  rgba.height = png_get_image_height(png, info);
  rgba.channels = static_cast<uint32_t>(png_get_channels(png, info));
  rgba.bytes.resize(size_t{rgba.width} * rgba.height * rgba.channels);
  rows = rows_of(rgba);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return Decoded::kDone;
}

bool write_png(png_structp png, png_infop info, const Picture& picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               picture.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row_bytes = size_t{picture.width} * picture.channels;
  for (size_t y = 0; y < picture.height; ++y) png_write_row(png, picture.bytes.data() + y * row_bytes);
  png_write_end(png, info);
  return true;
}

}  // namespace

Decoded DecodeChecked(std::span<const uint8_t> checked, const Header& header, Picture& rgba) {
  const std::vector<uint8_t> joined = with_one_idat(checked);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (png == nullptr) return Decoded::kNotPng;
  png_infop info = png_create_info_struct(png);
  Source source{joined};
  std::vector<png_bytep> rows;
  Decoded result = Decoded::kNotPng;
  if (info != nullptr) {
    png_set_read_fn(png, &source, read_from_memory);
    result = read_png(png, info, rgba, rows);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (result != Decoded::kDone || header.color_type != kColorPalette) return result;
  std::vector<uint8_t> colours;
  if (!ApplyPalette(rgba.bytes, PaletteOf(checked), colours)) return Decoded::kNotPng;
  rgba.channels = 4;
  rgba.bytes = std::move(colours);
  return Decoded::kDone;
}

std::vector<uint8_t> Encode(const Picture& picture) {
  std::vector<uint8_t> bytes;
  if (picture.width == 0 || picture.height == 0 || (picture.channels != 3 && picture.channels != 4) ||
      picture.bytes.size() != size_t{picture.width} * picture.height * picture.channels)
    return bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (png == nullptr) return bytes;
  png_infop info = png_create_info_struct(png);
  if (info != nullptr) {
    png_set_write_fn(png, &bytes, write_to_memory, flush_memory);
    if (!write_png(png, info, picture)) bytes.clear();
  }
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace png
