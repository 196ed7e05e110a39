// 5:6:5 colour words widened to 8 bits a channel by bit replication, so that
// 0 stays 0 and the largest value of each channel becomes 255.
#pragma once

#include <cstdint>

namespace platform {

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

}  // namespace platform
