// The PNG codec on the single-file stb_image and stb_image_write, for the
// systems without libpng (Windows, the browser).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "png/chunks.h"
#include "png/png.h"

// Static: a program that brings its own stb keeps it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace png {
namespace {

constexpr int kRgba = 4;

// 16-bit channels to 8 bits, rounded as libpng's png_set_scale_16 rounds.
std::vector<uint8_t> scaled_to_8_bits(const uint16_t* channels, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t k = 0; k < count; ++k) bytes[k] = static_cast<uint8_t>((uint32_t{channels[k]} * 255 + 32895) >> 16);
  return bytes;
}

// The bytes of the image data before compression: a filter byte and the
// packed samples for each row of each pass (Adam7's seven, a pass without
// pixels left out, when interlaced).
uint64_t filtered_bytes(const Header& header) {
  const uint64_t channels = header.color_type == kColorRgb ? 3 : header.color_type == kColorGreyAlpha ? 2
                            : header.color_type == kColorRgba ? 4 : 1;
  const uint64_t bits = channels * header.bit_depth;
  const auto rows = [&](uint64_t width, uint64_t height) { return height * (1 + (width * bits + 7) / 8); };
  if (!header.interlaced) return rows(header.width, header.height);
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  static constexpr std::array<Pass, 7> kAdam7 = {
      {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  uint64_t bytes = 0;
  for (const Pass& p : kAdam7)
    if (header.width > p.x && header.height > p.y)
      bytes += rows((header.width - p.x + p.dx - 1) / p.dx, (header.height - p.y + p.dy - 1) / p.dy);
  return bytes;
}

uint32_t adler32(std::span<const uint8_t> bytes) {
  uint32_t a = 1, b = 0;
  for (size_t at = 0; at < bytes.size();) {
    // 5552 bytes at most between reductions keep b below 2^32.
    const size_t end = std::min(bytes.size(), at + 5552);
    for (; at < end; ++at) {
      a += bytes[at];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

// The image data of a checked file's IDAT chunks, joined.
std::vector<uint8_t> image_data_of(std::span<const uint8_t> checked) {
  std::vector<uint8_t> data;
  for (size_t at = kSignatureBytes; at < checked.size();) {
    const uint32_t length = BigEndian32(&checked[at]);
    const auto chunk = checked.begin() + static_cast<ptrdiff_t>(at + kChunkHeadBytes);
    if (std::string_view(reinterpret_cast<const char*>(&checked[at + 4]), 4) == "IDAT")
      data.insert(data.end(), chunk, chunk + length);
    at += kChunkHeadBytes + length + kChunkCrcBytes;
  }
  return data;
}

// True when the image data is one whole zlib stream that inflates to
// exactly the bytes the picture needs and ends in their Adler-32, as zlib
// under libpng demands: stb's inflater checks no Adler-32, stops at no
// window size and would inflate a stream of any length. This inflation is
// bounded by the picture's size, and stb's own then is too.
bool image_data_whole(std::span<const uint8_t> data, const Header& header) {
  const uint64_t needed = filtered_bytes(header);
  constexpr int kMaxWindowCode = 7;  // CINFO: a window of 2^(7 + 8) bytes
  if (data.size() < 6 || data[0] >> 4 > kMaxWindowCode || needed >= INT32_MAX) return false;
  std::vector<uint8_t> inflated(static_cast<size_t>(needed) + 1);
  const int got = stbi_zlib_decode_buffer(reinterpret_cast<char*>(inflated.data()), static_cast<int>(inflated.size()),
                                          reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
  if (got < 0 || static_cast<uint64_t>(got) != needed) return false;
  inflated.pop_back();
  return adler32(inflated) == BigEndian32(&data[data.size() - 4]);
}

// A chunk appended to a file.
void put_chunk(std::vector<uint8_t>& file, std::string_view type, std::span<const uint8_t> data) {
  const size_t start = file.size();
  file.resize(start + kChunkHeadBytes + data.size() + kChunkCrcBytes);
  PutBigEndian32(&file[start], static_cast<uint32_t>(data.size()));
  std::copy(type.begin(), type.end(), file.begin() + static_cast<ptrdiff_t>(start + 4));
  std::copy(data.begin(), data.end(), file.begin() + static_cast<ptrdiff_t>(start + kChunkHeadBytes));
  PutBigEndian32(&file[start + kChunkHeadBytes + data.size()], ChunkCrc(&file[start + 4], data.size() + 4));
}

// stb hands the file over in pieces; they are appended to the vector.
void append(void* context, void* data, int size) {
  auto* const bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* const piece = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), piece, piece + size);
}

// stb's pixels of a file: 8-bit channels, count of them to a pixel (16-bit
// channels scaled as libpng scales them); empty when stb fails.
std::vector<uint8_t> stb_pixels(std::span<const uint8_t> file, const Header& header, int count) {
  const auto* const data = reinterpret_cast<const stbi_uc*>(file.data());
  const int size = static_cast<int>(std::min<size_t>(file.size(), INT32_MAX));
  const size_t channels = size_t{header.width} * header.height * static_cast<size_t>(count);
  int width = 0, height = 0, channels_in_file = 0;
  std::vector<uint8_t> bytes;
  if (header.bit_depth == 16) {
    stbi_us* const wide = stbi_load_16_from_memory(data, size, &width, &height, &channels_in_file, count);
    if (wide == nullptr) return bytes;
    bytes = scaled_to_8_bits(wide, channels);
    stbi_image_free(wide);
  } else {
    stbi_uc* const narrow = stbi_load_from_memory(data, size, &width, &height, &channels_in_file, count);
    if (narrow == nullptr) return bytes;
    bytes.assign(narrow, narrow + channels);
    stbi_image_free(narrow);
  }
  return bytes;
}

// A palette picture's indices, a byte each: stb reads them given the file
// as a grey one of the same bit depth (png::ApplyPalette gives the colours).
std::vector<uint8_t> palette_indices(std::span<const uint8_t> checked, std::span<const uint8_t> image_data,
                                     const Header& header) {
  constexpr size_t kIhdrData = kSignatureBytes + kChunkHeadBytes;
  std::vector<uint8_t> grey(checked.begin(), checked.begin() + kIhdrData + kIhdrBytes + kChunkCrcBytes);
  grey[kIhdrData + 9] = kColorGrey;  // the colour type
  PutBigEndian32(&grey[kIhdrData + kIhdrBytes], ChunkCrc(&grey[kSignatureBytes + 4], 4 + kIhdrBytes));
  put_chunk(grey, "IDAT", image_data);
  put_chunk(grey, "IEND", {});
  std::vector<uint8_t> indices = stb_pixels(grey, header, 1);
  // stb spreads grey values below 8 bits over 0 to 255.
  const auto spread = static_cast<uint8_t>(255u / ((1u << header.bit_depth) - 1));
  for (uint8_t& value : indices) value = static_cast<uint8_t>(value / spread);
  return indices;
}

}  // namespace

Decoded DecodeChecked(std::span<const uint8_t> checked, const Header& header, Picture& rgba) {
  const std::vector<uint8_t> image_data = image_data_of(checked);
  if (!image_data_whole(image_data, header)) return Decoded::kNotPng;
  std::vector<uint8_t> bytes;
  if (header.color_type == kColorPalette) {
    const std::vector<uint8_t> indices = palette_indices(checked, image_data, header);
    if (indices.empty() || !ApplyPalette(indices, PaletteOf(checked), bytes)) return Decoded::kNotPng;
  } else {
    bytes = stb_pixels(checked, header, kRgba);
    if (bytes.empty()) return Decoded::kNotPng;
  }
  rgba = Picture{header.width, header.height, kRgba, std::move(bytes)};
  return Decoded::kDone;
}

std::vector<uint8_t> Encode(const Picture& picture) {
  std::vector<uint8_t> bytes;
  const auto width = static_cast<int>(picture.width), height = static_cast<int>(picture.height);
  const auto channels = static_cast<int>(picture.channels);
  if (width <= 0 || height <= 0 || picture.bytes.size() != size_t{picture.width} * picture.height * picture.channels)
    return bytes;
  if (stbi_write_png_to_func(append, &bytes, width, height, channels, picture.bytes.data(), width * channels) == 0)
    bytes.clear();
  return bytes;
}

}  // namespace png
