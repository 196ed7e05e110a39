// The image that png_saver writes, for the tests that check what it left:
// 300 x 300 words from a fixed sequence, a tenth of them transparent, which
// compress so poorly that the file (over 300 KB) takes more than one write.
#pragma once

#include <cstdint>

#include <raster/graphics.h>

inline graphics::tImage SavedImage() {
  graphics::tImage image;
  image.Width = 300;
  image.Height = 300;
  image.Pixels.resize(300 * 300);
  uint32_t state = 12345;
  for (graphics::tColor& pixel : image.Pixels) {
    state = state * 1664525u + 1013904223u;  // the Numerical Recipes generator, the same everywhere
    pixel = (state >> 28) == 0 ? image.Transparent : static_cast<graphics::tColor>(state >> 8);
  }
  return image;
}
