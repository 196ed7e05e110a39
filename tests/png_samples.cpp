/*
 * Makes PNG files for tests in two ways. WritePngSamples takes unpacked samples, one to a
 * uint16_t, and has libpng write the file: write_png sets header, palette and transparency, and
 * packed_row turns each row into the bytes libpng expects. PngBytes joins chunks as given, working
 * out lengths and CRCs but checking neither types, order nor contents, so it can also build
 * malformed files. HeaderData supplies the data of an IHDR chunk for it.
 */
#include "png_samples.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace {

// The number of samples a pixel of the colour type holds.
size_t channels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// One row of samples packed as the file holds them: big-endian 16-bit
// samples, or samples below 8 bits packed from the high bits of each byte.
std::vector<png_byte> packed_row(const PngSamples& png, size_t y) {
  const size_t count = png.width * channels(png.color_type);
  const uint16_t* samples = png.samples.data() + y * count;
  // Rounded up to whole bytes: five 4-bit samples take (20 + 7) / 8 = 3. The bytes start at zero,
  // which the OR below relies on.
  std::vector<png_byte> row((count * static_cast<size_t>(png.bit_depth) + 7) / 8);
  for (size_t k = 0; k < count; ++k) {
    if (png.bit_depth == 16) {
      row[2 * k] = static_cast<png_byte>(samples[k] >> 8);
      row[2 * k + 1] = static_cast<png_byte>(samples[k] & 0xFF);
    } else {
      const size_t bit = k * static_cast<size_t>(png.bit_depth);
      // At 2 bits, sample 1 has bit = 2 and shift = 8 - 2 - 2 = 4. A sample too large for the
      // depth would spill into its neighbour's bits.
      const size_t shift = 8 - static_cast<size_t>(png.bit_depth) - bit % 8;
      row[bit / 8] = static_cast<png_byte>(row[bit / 8] | samples[k] << shift);
    }
  }
  return row;
}

// The caller owns rows and palette, so they are released normally even when a libpng error jumps
// back to the setjmp below.
bool write_png(std::FILE* file, const PngSamples& png, std::vector<std::vector<png_byte>>& rows,
               std::vector<png_color>& palette) {
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(writer);
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    return false;
  }
  png_init_io(writer, file);
  png_set_IHDR(writer, info, png.width, png.height, png.bit_depth, png.color_type,
               png.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Entries are flat red, green, blue triples. Adding to k rather than subtracting from size()
  // keeps an empty palette from wrapping, and an incomplete last triple is dropped.
  for (size_t k = 0; k + 2 < png.palette.size(); k += 3)
    palette.push_back({png.palette[k], png.palette[k + 1], png.palette[k + 2]});
  if (!palette.empty()) png_set_PLTE(writer, info, palette.data(), static_cast<int>(palette.size()));
  if (!png.palette_alpha.empty())
    png_set_tRNS(writer, info, png.palette_alpha.data(), static_cast<int>(png.palette_alpha.size()), nullptr);
  if (!png.key.empty()) {
    png_color_16 key{};
    key.gray = png.key[0];
    key.red = png.key[0];
    if (png.key.size() == 3) {
      key.green = png.key[1];
      key.blue = png.key[2];
    }
    png_set_tRNS(writer, info, nullptr, 0, &key);
  }
  png_write_info(writer, info);
  std::vector<png_bytep> pointers;
  for (size_t y = 0; y < png.height; ++y) {
    // Growing rows moves the inner vectors but not their heap buffers, so pointers taken earlier
    // stay valid.
    rows.push_back(packed_row(png, y));
    pointers.push_back(rows.back().data());
  }
  png_write_image(writer, pointers.data());
  png_write_end(writer, info);
  png_destroy_write_struct(&writer, &info);
  return true;
}

void put_big_endian(std::vector<uint8_t>& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

bool WritePngSamples(const std::string& path, const PngSamples& png) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::vector<std::vector<png_byte>> rows;
  std::vector<png_color> palette;
  const bool written = write_png(file, png, rows, palette);
  // Closing comes first so that it happens even after a failed write; it also flushes, so its own
  // failure counts.
  return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> PngBytes(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const PngChunk& chunk : chunks) {
    put_big_endian(bytes, static_cast<uint32_t>(chunk.data.size()));
    const size_t typed = bytes.size();
    bytes.insert(bytes.end(), chunk.type.begin(), chunk.type.end());
    bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
    // The CRC covers type and data but not the length, hence the start at typed.
    const auto checked = static_cast<uInt>(bytes.size() - typed);
    put_big_endian(bytes, static_cast<uint32_t>(crc32(0, bytes.data() + typed, checked)));
  }
  return bytes;
}

std::vector<uint8_t> HeaderData(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t color_type) {
  std::vector<uint8_t> data;
  put_big_endian(data, width);
  put_big_endian(data, height);
  data.insert(data.end(), {bit_depth, color_type, 0, 0, 0});
  return data;
}
