// The pixels of a PNG file (8-bit red, green, blue and alpha, png.h) and of
// an image (colour words with a transparent colour), each way, through the
// codec of png.h.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <raster/graphics.h>
#include "png/png.h"

namespace graphics {

// Decodes a PNG file read through read into image (png::DecodeRows), each pixel
// the nearest colour word, transparent where alpha is below one half; an
// opaque pixel that would be the transparent colour has its lowest green bit
// flipped. kNotPng or kTooLarge (more than kMaxImagePixels, or a file longer
// than png::kMaxFileBytes) leave image unchanged.
[[nodiscard]] tImageError DecodeImage(const png::ReadBytes& read, tColor transparent, tImage& image);
// The same for a file in memory.
[[nodiscard]] tImageError DecodeImage(std::span<const uint8_t> file, tColor transparent, tImage& image);

// A valid, non-empty image as a PNG file of 8 bits a channel, each word
// widened by bit replication: RGBA, alpha 0 for the transparent colour and
// 255 for the rest, or RGB when no pixel is the transparent colour. Empty
// when the library fails.
[[nodiscard]] std::vector<uint8_t> EncodeImage(const tImage& image);

}  // namespace graphics
