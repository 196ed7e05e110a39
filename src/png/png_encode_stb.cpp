/*
 * Turns packed 8-bit pixels into a PNG held in memory, and widens a 5:6:5 screen into the
 * three-channel rows that encoder takes.
 */
#include <cstring>

#include "png/png_encode.h"
#include "png/rgb565.h"

// Static: a program that brings its own stb keeps it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace display {
namespace {

// stb hands the file over in pieces; they are appended to the vector.
void append(void* context, void* data, int size) {
  auto* const bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* const piece = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), piece, piece + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(std::span<const uint8_t> pixels, int width, int height, int channels) {
  std::vector<uint8_t> bytes;
  // The signs are tested first, since a negative size would turn huge as size_t; 2 x 2 pixels of 3
  // channels must be exactly 12 bytes.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels)) return bytes;
  // Zero means failure, so pieces already appended are dropped.
  if (stbi_write_png_to_func(append, &bytes, width, height, channels, pixels.data(), width * channels) == 0)
    bytes.clear();
  return bytes;
}

std::vector<uint8_t> ScreenRgb(std::span<const std::byte, graphics::kScreenBytes> screen) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t{kScreenWidth} * kScreenHeight * 3);
  for (size_t k = 0; k < screen.size(); k += 2) {
    uint16_t pixel;
    // Copied because the bytes need not be aligned for a uint16_t; the word 0x8410 gives 0x84,
    // 0x82, 0x84.
    std::memcpy(&pixel, screen.data() + k, sizeof pixel);
    rgb.push_back(Red8(pixel));
    rgb.push_back(Green8(pixel));
    rgb.push_back(Blue8(pixel));
  }
  return rgb;
}

}  // namespace display
