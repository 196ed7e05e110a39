/*
 * Reads and writes PNG files through libpng's simplified interface. Each function zeroes a
 * png_image, sets its version and names the 8-bit layout the caller's buffer has, leaving the
 * conversion to libpng.
 */
#include "png_reader.h"

#include <png.h>

#include <cstring>

bool ReadRgbPng(const std::string& path, RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  // Has to be taken before png.format is overwritten with the layout wanted. libpng marks 16-bit
  // files as linear, so these, grey files and files with alpha end in false, though image has been
  // filled by then.
  const bool rgb8 = (png.format & PNG_FORMAT_FLAG_COLOR) != 0 && (png.format & PNG_FORMAT_FLAG_ALPHA) == 0 &&
                    (png.format & PNG_FORMAT_FLAG_LINEAR) == 0;
  png.format = PNG_FORMAT_RGB;
  image.width = png.width;
  image.height = png.height;
  image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) return false;
  return rgb8;
}

bool ReadRgbaPng(const std::string& path, std::vector<uint8_t>& rgba) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(png), 0);
  return png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) != 0;
}

bool WriteRgbPng(const std::string& path, const RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}
