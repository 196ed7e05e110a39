// The PNG codec on the single-file stb_image and stb_image_write, for the
// systems without libpng (Windows, the browser).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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

// The CRC-32 of PNG chunks, a table of the byte values' remainders first.
uint32_t chunk_crc(const uint8_t* bytes, size_t count) {
  static const auto table = [] {
    std::array<uint32_t, 256> remainders{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      remainders[n] = c;
    }
    return remainders;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t k = 0; k < count; ++k) crc = table[(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t big_endian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// True when bytes are a whole PNG file: the signature, an IHDR chunk first,
// every chunk whole with its CRC right, up to IEND. stb's decoder checks no
// CRC, so a damaged or cut-off file is told here, as libpng tells it.
bool whole_png(std::span<const uint8_t> bytes) {
  if (!HasSignature(bytes)) return false;
  for (size_t at = kSignatureBytes; bytes.size() - at >= 12;) {
    const uint32_t length = big_endian(&bytes[at]);
    if (length > bytes.size() - at - 12) return false;
    const uint8_t* const type = &bytes[at + 4];
    if (big_endian(type + 4 + length) != chunk_crc(type, size_t{length} + 4)) return false;
    if (at == kSignatureBytes && (length != 13 || std::string_view(reinterpret_cast<const char*>(type), 4) != "IHDR"))
      return false;
    if (std::string_view(reinterpret_cast<const char*>(type), 4) == "IEND") return true;
    at += size_t{length} + 12;
  }
  return false;
}

// stb hands the file over in pieces; they are appended to the vector.
void append(void* context, void* data, int size) {
  auto* const bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* const piece = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), piece, piece + size);
}

}  // namespace

Decoded Decode(std::span<const uint8_t> file, uint64_t max_pixels, Picture& rgba) {
  if (!whole_png(file)) return Decoded::kNotPng;
  if (uint64_t{big_endian(&file[16])} * big_endian(&file[20]) > max_pixels) return Decoded::kTooLarge;
  const auto* const data = reinterpret_cast<const stbi_uc*>(file.data());
  const int size = static_cast<int>(std::min<size_t>(file.size(), INT32_MAX));
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0) return Decoded::kNotPng;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * kRgba;
  std::vector<uint8_t> bytes;
  if (stbi_is_16_bit_from_memory(data, size) != 0) {
    stbi_us* const wide = stbi_load_16_from_memory(data, size, &width, &height, &channels, kRgba);
    if (wide == nullptr) return Decoded::kNotPng;
    bytes = scaled_to_8_bits(wide, count);
    stbi_image_free(wide);
  } else {
    stbi_uc* const narrow = stbi_load_from_memory(data, size, &width, &height, &channels, kRgba);
    if (narrow == nullptr) return Decoded::kNotPng;
    bytes.assign(narrow, narrow + count);
    stbi_image_free(narrow);
  }
  rgba = Picture{static_cast<uint32_t>(width), static_cast<uint32_t>(height), kRgba, std::move(bytes)};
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
