// The tests' PNG files where there is no libpng (Windows, the browser): read
// through stb, written through the display layer's stb encoder.
#include <fstream>
#include <iterator>

#include "png/png.h"
#include "png_reader.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

// The whole file; empty when it cannot be read.
std::vector<unsigned char> file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

bool ReadRgbaPng(const std::string& path, std::vector<uint8_t>& rgba) {
  const std::vector<unsigned char> bytes = file_bytes(path);
  int width = 0, height = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds; channels receives the file's
  // own count. The size below therefore multiplies by 4: a 2 x 3 picture gives 24 bytes.
  stbi_uc* const pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return false;
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

bool ReadRgbPng(const std::string& path, RgbImage& image) {
  const std::vector<unsigned char> bytes = file_bytes(path);
  if (bytes.empty()) return false;
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Looks at the header before decoding, since the load below would turn grey, alpha or 16-bit
  // pictures into 8-bit RGB and hide what the file was. A refusal here leaves image untouched.
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0 || channels != 3 ||
      stbi_is_16_bit_from_memory(bytes.data(), size) != 0)
    return false;
  stbi_uc* const rgb = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 3);
  if (rgb == nullptr) return false;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  // Copies the pixels, so that stb's buffer can be freed straight after.
  image.rgb.assign(rgb, rgb + size_t{image.width} * image.height * 3);
  stbi_image_free(rgb);
  return true;
}

bool WriteRgbPng(const std::string& path, const RgbImage& image) {
  const std::vector<uint8_t> png = png::Encode({image.width, image.height, 3, image.rgb});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The flush pushes buffered bytes out now, so that a late write error still shows in the result.
  // A file that did not open fails here too, because its stream is already in a failed state.
  return !png.empty() && file.flush().good();
}
