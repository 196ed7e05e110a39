// What both libraries share: the signature and the widening of colour words.
#include <algorithm>
#include <array>
#include <cstring>

#include "png/png.h"
#include "png/rgb565.h"

namespace png {

bool HasSignature(std::span<const uint8_t> bytes) {
  static constexpr std::array<uint8_t, kSignatureBytes> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size test comes first, so a span shorter than 8 bytes, even an empty one, gives false
  // before std::equal can read past its end.
  return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

void WidenToBytes(const std::byte* words, size_t count, uint8_t* out, const uint16_t* transparent) {
  for (size_t x = 0; x < count; ++x) {
    uint16_t pixel;
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for
    // uint16_t.
    std::memcpy(&pixel, words + 2 * x, sizeof pixel);
    *out++ = display::Red8(pixel);
    *out++ = display::Green8(pixel);
    *out++ = display::Blue8(pixel);
    // The 16-bit word itself is compared, not its widened channels. This also sets the stride: two
    // words fill 8 bytes of out with a key, 6 without, and the caller must have sized out for
    // that.
    if (transparent != nullptr) *out++ = pixel == *transparent ? 0x00 : 0xFF;
  }
}

Picture ScreenPicture(std::span<const std::byte, graphics::kScreenBytes> screen) {
  Picture picture{graphics::kScreenWidth, graphics::kScreenHeight, 3, {}};
  // Must match the 3 bytes a pixel that WidenToBytes writes when transparent is left null, as it
  // does no bounds check.
  picture.bytes.resize(graphics::kScreenPixels * 3);
  WidenToBytes(screen.data(), graphics::kScreenPixels, picture.bytes.data());
  return picture;
}

}  // namespace png
