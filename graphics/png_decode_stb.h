// PNG decoding through the single-file stb decoder, for the builds that have
// no libpng (Windows, the browser): a whole file's bytes to an image, with
// what libpng would tell of them. stb checks no CRC, so every chunk is checked
// here first, the size is judged from the header before any pixel is decoded,
// and 16-bit channels are scaled to 8 bits with rounding, as libpng scales
// them, rather than stb's truncation.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/graphics.h"

namespace graphics {

// Decodes the PNG file in bytes into image, whose transparent colour is
// transparent: kNotPng for a damaged, cut-off or foreign file, kTooLarge past
// kMaxImagePixels.
[[nodiscard]] tImageError DecodePngWithStb(const std::vector<uint8_t>& bytes, tColor transparent, tImage& image);

}  // namespace graphics
