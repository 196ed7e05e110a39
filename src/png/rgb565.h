// 5:6:5 colour words widened to 8 bits a channel by bit replication, so that
// 0 stays 0 and the largest value of each channel becomes 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace display {

[[nodiscard]] constexpr uint8_t Red8(uint16_t p) { return static_cast<uint8_t>((p >> 11 << 3) | (p >> 13)); }
[[nodiscard]] constexpr uint8_t Green8(uint16_t p) {
  return static_cast<uint8_t>(((p >> 5 & 0x3F) << 2) | (p >> 9 & 0x03));
}
[[nodiscard]] constexpr uint8_t Blue8(uint16_t p) { return static_cast<uint8_t>(((p & 0x1F) << 3) | (p >> 2 & 0x07)); }
// 0x00RRGGBB.
[[nodiscard]] constexpr uint32_t Rgb888(uint16_t p) {
  return uint32_t{Red8(p)} << 16 | uint32_t{Green8(p)} << 8 | Blue8(p);
}

static_assert(Rgb888(0xFFDF) == 0xFFFBFF && Rgb888(0x001F) == 0x0000FF && Rgb888(0x07C0) == 0x00FB00);
static_assert(Rgb888(0x0800) == 0x080000 && Rgb888(0x0020) == 0x000400 && Rgb888(0x8410) == 0x848284);

// Widens count 5:6:5 words of a screen row held as bytes (the words in the
// machine's byte order, as Buf and video memory hold them) into 0x00RRGGBB
// words. The two never overlap, which lets the compiler widen many pixels at
// once.
inline void WidenRow(const std::byte* __restrict row, uint32_t* __restrict rgb, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    uint16_t pixel;
    std::memcpy(&pixel, row + 2 * x, sizeof pixel);
    rgb[x] = Rgb888(pixel);
  }
}

}  // namespace display
