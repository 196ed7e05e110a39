// The tests' PNG reader and writer where libpng is missing (the browser
// build): stb_image reads, the build's own encoder writes.
#include <cstdio>

#include "display/png_encode.h"
#include "png_reader.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

bool ReadRgbPng(const std::string& path, RgbImage& image) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (pixels == nullptr) return false;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.rgb.assign(pixels, pixels + size_t{image.width} * image.height * 3);
  stbi_image_free(pixels);
  return channels == 3;
}

bool WriteRgbPng(const std::string& path, const RgbImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = display::EncodePng(file, static_cast<int>(image.width), static_cast<int>(image.height), 3,
                                          image.rgb.data());
  return std::fclose(file) == 0 && written;
}
