// The stb codec's Decode under its renamed namespace (png_stb_decode.h).
#include "fuzz/png_stb_decode.h"

#include <utility>

#include "png/png.h"

namespace fuzz {

int StbDecode(std::span<const uint8_t> file, uint64_t max_pixels, std::vector<uint8_t>& rgba) {
  png::Picture picture;
  const png::Decoded verdict = png::Decode(file, max_pixels, picture);
  rgba = std::move(picture.bytes);
  return static_cast<int>(verdict);
}

}  // namespace fuzz
