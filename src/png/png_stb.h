// PNG files through the single-file stb decoder and the display layer's stb
// encoder, for the builds that have no libpng (Windows, the browser): a whole
// file's bytes to an image, with what libpng would tell of them, and back. stb checks no CRC, so every chunk is checked
// here first, the size is judged from the header before any pixel is decoded,
// and 16-bit channels are scaled to 8 bits with rounding, as libpng scales
// them, rather than stb's truncation.
#pragma once

#include <cstdint>
#include <vector>

#include <raster/graphics.h>

namespace graphics {

// Decodes the PNG file in bytes into image, whose transparent colour is
// transparent: kNotPng for a damaged, cut-off or foreign file, kTooLarge past
// kMaxImagePixels.
[[nodiscard]] tImageError DecodePngWithStb(const std::vector<uint8_t>& bytes, tColor transparent, tImage& image);

// The PNG file of a valid, non-empty image, 8-bit RGBA by bit replication
// (image_pixels.h); empty when the encoder failed.
[[nodiscard]] std::vector<uint8_t> EncodePngWithStb(const tImage& image);

}  // namespace graphics
