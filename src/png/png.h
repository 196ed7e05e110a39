// The PNG codec: whole PNG files to and from pictures of 8-bit channels in
// memory. One interface, two libraries behind it, chosen by CMake: libpng
// (png_libpng.cpp), or where it is missing (Windows, the browser) the
// single-file stb_image and stb_image_write (png_stb.cpp). The callers read
// and write the files themselves, so that each keeps its own way of failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <raster/screen.h>

namespace png {

// A picture of 8-bit channels, row by row with no gap: 3 channels are red,
// green and blue, 4 add alpha.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 4;
  std::vector<uint8_t> bytes;
};

enum class Decoded : uint8_t { kDone, kNotPng, kTooLarge };

// The 8 bytes every PNG file starts with.
inline constexpr size_t kSignatureBytes = 8;
// True when bytes begin with the PNG signature (its first 8 bytes).
[[nodiscard]] bool HasSignature(std::span<const uint8_t> bytes);

// Decodes a whole PNG file into 8-bit RGBA: any PNG (palette, grey, 16-bit
// channels scaled to 8 bits, a tRNS chunk made alpha, alpha 255 where there
// is none, interlaced), its values as stored, without gamma. kNotPng for a
// file that is not a PNG or is damaged or cut off (every chunk's CRC is
// checked), kTooLarge for more than max_pixels pixels; rgba is only
// complete on kDone.
[[nodiscard]] Decoded Decode(std::span<const uint8_t> file, uint64_t max_pixels, Picture& rgba);

// A PNG file of 8 bits a channel holding picture (3 or 4 channels); empty
// when the library fails.
[[nodiscard]] std::vector<uint8_t> Encode(const Picture& picture);

// The one widening of 5:6:5 colour words for PNG files: count words held as
// bytes in the machine's byte order (as Buf, images and video memory hold
// them) become 8-bit red, green and blue by bit replication (rgb565.h), with
// alpha after them when transparent is given: 0 for that word, 255 for any
// other.
void WidenToBytes(const std::byte* words, size_t count, uint8_t* out, const uint16_t* transparent = nullptr);

// What the screen shows as a picture of 3 channels.
[[nodiscard]] Picture ScreenPicture(std::span<const std::byte, graphics::kScreenBytes> screen);

}  // namespace png
