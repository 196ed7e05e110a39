// The pixels of a PNG file and of an image, whichever library reads and
// writes the file.
#include "png/image_pixels.h"

#include "png/rgb565.h"

namespace graphics {
namespace {

constexpr uint8_t kHalfAlpha = 128;       // alpha below this is transparent
constexpr tColor kGreenLowestBit = 0x0020;  // flipped to keep an opaque pixel off the transparent colour

}  // namespace

// The picture's pixels as colour words, in an image with the given
// transparent colour.
tImage ImageFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height, tColor transparent) {
  tImage image;
  image.Width = static_cast<int32_t>(width);
  image.Height = static_cast<int32_t>(height);
  image.Transparent = transparent;
  image.Pixels.resize(size_t{width} * height);
  const uint8_t* p = rgba;
  for (tColor& pixel : image.Pixels) {
    pixel = NearestColor(p[0], p[1], p[2]);
    if (p[3] < kHalfAlpha) {
      pixel = transparent;
    } else if (pixel == transparent) {
      pixel ^= kGreenLowestBit;
    }
    p += 4;
  }
  return image;
}

// One row of the image as the PNG libraries take it: 8-bit red, green, blue and alpha.
void RowToRgba(const tColor* row, size_t width, tColor transparent, uint8_t* rgba) {
  for (size_t x = 0; x < width; ++x) {
    *rgba++ = display::Red8(row[x]);
    *rgba++ = display::Green8(row[x]);
    *rgba++ = display::Blue8(row[x]);
    *rgba++ = row[x] == transparent ? 0x00 : 0xFF;
  }
}

}  // namespace graphics
