// Reads PNG files as 8-bit RGB for the tests' checks, and writes them so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel

  [[nodiscard]] uint32_t At(uint32_t x, uint32_t y) const {
    const size_t k = (size_t{y} * width + x) * 3;
    return uint32_t{rgb[k]} << 16 | uint32_t{rgb[k + 1]} << 8 | rgb[k + 2];
  }
};

// False when the file is missing or not a valid 8-bit RGB PNG.
bool ReadRgbPng(const std::string& path, RgbImage& image);

// Any PNG file as 8-bit RGBA, 4 bytes a pixel; false when the file is
// missing or not a PNG.
bool ReadRgbaPng(const std::string& path, std::vector<uint8_t>& rgba);

// False when the file cannot be written.
bool WriteRgbPng(const std::string& path, const RgbImage& image);
