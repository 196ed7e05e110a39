// A PNG encoder for builds without libpng (stb_image_write): the snapshot and
// the graphics unit's SavePng use it there.
#pragma once

#include <cstdint>
#include <cstdio>

namespace display {

// Writes width x height pixels of channels 8-bit samples each (3: RGB, 4:
// RGBA), row-major without padding, as one PNG into file. False when the
// encoder failed or the file refused the bytes (errno as the write left it).
bool EncodePng(std::FILE* file, int width, int height, int channels, const uint8_t* pixels);

}  // namespace display
