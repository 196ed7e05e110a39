/*
 * Builds a PNG file in memory from raw samples, with its own checksums and no compression.
 * PngSamplesBytes gathers the chunks in file order: filtered_rows lays out the image data, packed
 * squeezes each row into bytes, and ZlibStored wraps the result as a zlib stream. PngBytes then
 * frames every chunk with its length and CRC, and WritePngSamples puts the bytes on disk. The
 * functions share no state, and png.samples must hold width * height * channels values, since
 * filtered_rows reads it without a bounds check.
 */
#include "png_samples.h"

#include <array>
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <span>

namespace {

constexpr int kColorRgb = 2, kColorGreyAlpha = 4, kColorRgba = 6;
// The largest stored (uncompressed) deflate block.
constexpr size_t kStoredBlock = 65535;

// The number of samples a pixel of the colour type holds.
size_t channels(int color_type) {
  switch (color_type) {
    case kColorRgb: return 3;
    case kColorGreyAlpha: return 2;
    case kColorRgba: return 4;
    // Grey (0) and palette (3) pixels land here, with one sample each.
    default: return 1;
  }
}

// Samples packed as the file holds them: big-endian 16-bit samples, or
// samples below 8 bits packed from the high bits of each byte.
std::vector<uint8_t> packed(const std::vector<uint16_t>& samples, int bit_depth) {
  const auto depth = static_cast<size_t>(bit_depth);
  // Rounded up to whole bytes: 10 samples of 1 bit take (10 + 7) / 8 = 2. The bytes start at zero,
  // which the OR below relies on and which leaves the padding bits clear.
  std::vector<uint8_t> row((samples.size() * depth + 7) / 8);
  for (size_t k = 0; k < samples.size(); ++k) {
    if (depth == 16) {
      row[2 * k] = static_cast<uint8_t>(samples[k] >> 8);
      row[2 * k + 1] = static_cast<uint8_t>(samples[k] & 0xFF);
    } else {
      const size_t bit = k * depth;
      // At depth 2, sample 5 starts at bit 10, so it goes into byte 1 shifted by 8 - 2 - 2 = 4. A
      // value too large for the depth would spill into its left neighbours.
      const size_t shift = 8 - depth - bit % 8;
      row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | samples[k] << shift);
    }
  }
  return row;
}

// The image data before compression: for each row of each pass (one pass
// when not interlaced, Adam7's seven otherwise, a pass without pixels left
// out), filter type 0 and the row's packed samples.
std::vector<uint8_t> filtered_rows(const PngSamples& png) {
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  static constexpr std::array<Pass, 7> kAdam7 = {
      {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  static constexpr std::array<Pass, 1> kWhole = {{{0, 0, 1, 1}}};
  const std::span<const Pass> passes = png.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole);
  const size_t per_pixel = channels(png.color_type);
  std::vector<uint8_t> data;
  for (const Pass& pass : passes) {
    // An image 4 wide has no pixel in the second pass, which starts at x = 4. Without this skip
    // its rows would still each emit a filter byte.
    if (pass.x >= png.width || pass.y >= png.height) continue;
    for (uint32_t y = pass.y; y < png.height; y += pass.dy) {
      std::vector<uint16_t> samples;
      for (uint32_t x = pass.x; x < png.width; x += pass.dx) {
        const uint16_t* pixel = png.samples.data() + (size_t{y} * png.width + x) * per_pixel;
        samples.insert(samples.end(), pixel, pixel + per_pixel);
      }
      data.push_back(0);
      const std::vector<uint8_t> row = packed(samples, png.bit_depth);
      data.insert(data.end(), row.begin(), row.end());
    }
  }
  return data;
}

// Reducing at every step keeps both sums below 65521, so b fits the upper 16 bits. Empty input
// gives 1; the single byte 1 gives 0x00020002.
uint32_t adler32(const std::vector<uint8_t>& bytes) {
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void put_big_endian(std::vector<uint8_t>& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
}

void put_big_endian_16(std::vector<uint8_t>& bytes, uint16_t v) {
  bytes.push_back(static_cast<uint8_t>(v >> 8));
  bytes.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace

// Stored deflate blocks: every decoder must read them, and nothing about
// the samples depends on a compressor.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> stream = {0x78, 0x01};
  size_t next = 0;
  // The test comes last so that empty data still yields one final block of length 0. 65536 bytes
  // make two blocks, of 65535 and 1.
  do {
    const size_t length = std::min(kStoredBlock, data.size() - next);
    stream.push_back(next + length == data.size() ? 1 : 0);  // the final block's bit
    const auto word = static_cast<uint16_t>(length);
    // The length and its complement go low byte first, unlike the big-endian checksum that ends
    // the stream.
    for (const uint16_t v : {word, static_cast<uint16_t>(~word)}) {
      stream.push_back(static_cast<uint8_t>(v & 0xFF));
      stream.push_back(static_cast<uint8_t>(v >> 8));
    }
    stream.insert(stream.end(), data.begin() + static_cast<ptrdiff_t>(next),
                  data.begin() + static_cast<ptrdiff_t>(next + length));
    next += length;
  } while (next < data.size());
  put_big_endian(stream, adler32(data));
  return stream;
}

// The two arguments are not compared: if deflate inflates to something else, the checksum simply
// disagrees with it.
std::vector<uint8_t> ZlibOf(const std::vector<uint8_t>& deflate, const std::vector<uint8_t>& inflated) {
  std::vector<uint8_t> stream = {0x78, 0x01};
  stream.insert(stream.end(), deflate.begin(), deflate.end());
  put_big_endian(stream, adler32(inflated));
  return stream;
}

namespace {

// The CRC-32 of the PNG format (and of zlib), bit by bit.
uint32_t crc32_of(const uint8_t* bytes, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t k = 0; k < count; ++k) {
    crc ^= bytes[k];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

std::vector<uint8_t> PngSamplesBytes(const PngSamples& png) {
  std::vector<uint8_t> header = HeaderData(png.width, png.height, static_cast<uint8_t>(png.bit_depth),
                                           static_cast<uint8_t>(png.color_type));
  // The interlace flag is the header's last byte, which HeaderData leaves at zero.
  header.back() = png.interlaced ? 1 : 0;
  std::vector<PngChunk> chunks = {{"IHDR", header}};
  if (!png.palette.empty()) chunks.push_back({"PLTE", png.palette});
  if (!png.palette_alpha.empty()) chunks.push_back({"tRNS", png.palette_alpha});
  // Each value takes two bytes whatever the bit depth. Setting both key and palette_alpha would
  // produce two tRNS chunks.
  if (!png.key.empty()) {
    std::vector<uint8_t> key;
    for (const uint16_t value : png.key) put_big_endian_16(key, value);
    chunks.push_back({"tRNS", key});
  }
  chunks.push_back({"IDAT", ZlibStored(filtered_rows(png))});
  chunks.push_back({"IEND", {}});
  return PngBytes(chunks);
}

bool WritePngSamples(const std::string& path, const PngSamples& png) {
  const std::vector<uint8_t> bytes = PngSamplesBytes(png);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing first lets a late write error show in the result; a failed open also ends up here as
  // false.
  return file.flush().good();
}

std::vector<uint8_t> PngBytes(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const PngChunk& chunk : chunks) {
    put_big_endian(bytes, static_cast<uint32_t>(chunk.data.size()));
    // The CRC covers the type and data but not the length. An index is kept because the inserts
    // may reallocate the vector and invalidate a pointer.
    const size_t typed = bytes.size();
    bytes.insert(bytes.end(), chunk.type.begin(), chunk.type.end());
    bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
    put_big_endian(bytes, crc32_of(bytes.data() + typed, bytes.size() - typed));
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
