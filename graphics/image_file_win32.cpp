// PNG files to and from images on Windows, which has no libpng: the stb
// decoder (PNG alone) and the display layer's stb encoder. The file
// operations fail as the design's files do, with a run-time error that stops
// the program; what the decoder finds wrong with a picture is reported as a
// tImageError instead. A picture of 16-bit channels is scaled to 8 bits with
// rounding here, as libpng scales it elsewhere, rather than stb's truncation.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/png_encode.h"
#include "graphics/graphics.h"
#include "graphics/image_pixels.h"
#include "platform/run_time_error.h"
#include "platform/win32_system.h"

// Static: a program that brings its own stb keeps it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace graphics {
namespace {

constexpr int kRgba = 4;

[[noreturn]] void file_error(int code, const char* what, const std::string& name, DWORD error) {
  platform::RunTimeError(code, std::string(what) + " " + name + ": " + platform::SystemErrorMessage(error));
}

// Opens name for reading, or for writing over what is there; a failure stops
// the program with the run-time error of its cause.
HANDLE open_file(const std::string& name, bool writing) {
  const char* what = writing ? "cannot create" : "cannot open";
  if (name.find('\0') != std::string::npos) file_error(platform::kFileNotFound, what, name, ERROR_FILE_NOT_FOUND);
  const HANDLE file = ::CreateFileW(platform::WideFromUtf8(name).c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, writing ? CREATE_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    int code = platform::OpenErrorNumberFromSystem(error);
    if (writing && code == platform::kDiskReadError) code = platform::kDiskWriteError;
    file_error(code, what, name, error);
  }
  return file;
}

// The whole file; a failed read stops the program with run-time error 100.
std::vector<uint8_t> read_whole(HANDLE file, const std::string& name) {
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(file, block, sizeof block, &got, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      file_error(platform::kDiskReadError, "cannot read", name, error);
    }
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), block, block + got);
  }
}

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
bool whole_png(const std::vector<uint8_t>& bytes) {
  static constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
    return false;
  for (size_t at = kSignature.size(); bytes.size() - at >= 12;) {
    const uint32_t length = big_endian(&bytes[at]);
    if (length > bytes.size() - at - 12) return false;
    const uint8_t* const type = &bytes[at + 4];
    if (big_endian(type + 4 + length) != chunk_crc(type, size_t{length} + 4)) return false;
    if (at == kSignature.size() && (length != 13 || std::string_view(reinterpret_cast<const char*>(type), 4) != "IHDR"))
      return false;
    if (std::string_view(reinterpret_cast<const char*>(type), 4) == "IEND") return true;
    at += size_t{length} + 12;
  }
  return false;
}

// Decodes the PNG in bytes into an image with the given transparent colour.
// The size is judged from the header, before any pixel is decoded.
tImageError decode(const std::vector<uint8_t>& bytes, tColor transparent, tImage& image) {
  if (!whole_png(bytes)) return tImageError::kNotPng;
  if (uint64_t{big_endian(&bytes[16])} * big_endian(&bytes[20]) > static_cast<uint64_t>(kMaxImagePixels))
    return tImageError::kTooLarge;
  const auto* const data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX));
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0) return tImageError::kNotPng;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * kRgba;
  std::vector<uint8_t> rgba;
  if (stbi_is_16_bit_from_memory(data, size) != 0) {
    stbi_us* const wide = stbi_load_16_from_memory(data, size, &width, &height, &channels, kRgba);
    if (wide == nullptr) return tImageError::kNotPng;
    rgba = scaled_to_8_bits(wide, count);
    stbi_image_free(wide);
  } else {
    stbi_uc* const narrow = stbi_load_from_memory(data, size, &width, &height, &channels, kRgba);
    if (narrow == nullptr) return tImageError::kNotPng;
    rgba.assign(narrow, narrow + count);
    stbi_image_free(narrow);
  }
  image = ImageFromRgba(rgba.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), transparent);
  return tImageError::kNone;
}

}  // namespace

tImageError LoadPng(const std::string& name, tImage& image) {
  const HANDLE file = open_file(name, false);
  const std::vector<uint8_t> bytes = read_whole(file, name);
  if (::CloseHandle(file) == 0) file_error(platform::kDiskReadError, "cannot close", name, ::GetLastError());
  return decode(bytes, image.Transparent, image);
}

tImageError SavePng(const std::string& name, const tImage& image) {
  if (!image.Valid() || image.Width == 0 || image.Height == 0) return tImageError::kNotValid;
  if (int64_t{image.Width} * image.Height > kMaxImagePixels) return tImageError::kTooLarge;
  const auto width = static_cast<size_t>(image.Width), height = static_cast<size_t>(image.Height);
  std::vector<uint8_t> rgba(width * height * kRgba);
  for (size_t y = 0; y < height; ++y)
    RowToRgba(image.Pixels.data() + y * width, width, image.Transparent, rgba.data() + y * width * kRgba);
  const std::vector<uint8_t> png = display::EncodePng(rgba, image.Width, image.Height, kRgba);
  const HANDLE file = open_file(name, true);
  DWORD put = 0;
  if (png.empty() || ::WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &put, nullptr) == 0 ||
      put != png.size()) {
    const DWORD error = png.empty() ? ERROR_NOT_ENOUGH_MEMORY : ::GetLastError();
    ::CloseHandle(file);
    file_error(platform::kDiskWriteError, "cannot write", name, error);
  }
  if (::CloseHandle(file) == 0) file_error(platform::kDiskWriteError, "cannot close", name, ::GetLastError());
  return tImageError::kNone;
}

}  // namespace graphics
