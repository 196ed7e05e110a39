// The PNG codec on the single-file stb_image and stb_image_write, for the
// systems without libpng (Windows, the browser), and on Linux beside it for
// the tests and the fuzzer. The chunk walker (chunks.cpp) has judged every
// chunk first; here the image data is inflated once within the picture's
// size and checked as zlib checks it, and a palette picture's indices are
// read as grey, so that stb gives libpng's verdicts.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "png/chunks.h"
#include "png/deflate_check.h"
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
  std::vector<uint8_t> joined;
  ForEachChunk(checked, [&joined](std::string_view type, std::span<const uint8_t> data) {
    if (type == "IDAT") joined.insert(joined.end(), data.begin(), data.end());
  });
  return joined;
}

// True when the image data is one whole zlib stream, no byte after it, that
// inflates to exactly the bytes the picture needs and ends in their
// Adler-32, as zlib checks it under libpng: stb's inflater checks no
// Adler-32, no window size, takes a stream of any length with anything
// after it, and more codes than the alphabets have (ZlibTakes refuses
// them). This inflation is bounded by the picture's size, and so is stb's
// own after it.
bool image_data_whole(std::span<const uint8_t> data, const Header& header) {
  const uint64_t needed = FilteredBytes(header);
  constexpr int kMaxWindowCode = 7;  // CINFO: a window of 2^(7 + 8) bytes
  if (data.size() < 6 || data[0] >> 4 > kMaxWindowCode || needed >= INT32_MAX) return false;
  std::vector<uint8_t> inflated(static_cast<size_t>(needed) + 1);
  // stb_zlib_decode_buffer's own steps, to see where the stream ended.
  stbi__zbuf z;
  z.zbuffer = const_cast<stbi_uc*>(data.data());
  z.zbuffer_end = z.zbuffer + data.size();
  if (stbi__do_zlib(&z, reinterpret_cast<char*>(inflated.data()), static_cast<int>(inflated.size()), 0, 1) == 0 ||
      static_cast<uint64_t>(z.zout - z.zout_start) != needed)
    return false;
  // The deflate data ends where its last bit was taken: stb holds the whole
  // bytes after it in its bit buffer.
  const auto end = static_cast<size_t>(z.zbuffer - data.data()) - static_cast<size_t>(z.num_bits / 8);
  inflated.pop_back();
  return end + 4 == data.size() && adler32(inflated) == BigEndian32(&data[end]) &&
         ZlibTakes(data.subspan(2, end - 2), needed);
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

Decoded DecodeCheckedRows(std::span<const uint8_t> checked, const Header& header, RowSink& sink) {
  Picture rgba;
  const Decoded decoded = DecodeChecked(checked, header, rgba);
  if (decoded == Decoded::kDone) FeedRows(rgba, sink);
  return decoded;
}

}  // namespace png
