// The pixels of a PNG file (8-bit red, green, blue and alpha) and of an
// image (colour words with a transparent colour), each way; the PNG library
// of the system's image_file_*.cpp reads and writes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <raster/graphics.h>

namespace graphics {

// width x height RGBA pixels as an image: each pixel the nearest colour
// word, transparent where alpha is below one half; an opaque pixel that
// would be the transparent colour has its lowest green bit flipped.
[[nodiscard]] tImage ImageFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height, tColor transparent);

// One row of an image as RGBA: each word widened by bit replication, alpha 0
// for the transparent colour and 255 for the rest.
void RowToRgba(const tColor* row, size_t width, tColor transparent, uint8_t* rgba);

}  // namespace graphics
