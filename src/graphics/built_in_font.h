// The font files' bytes as the library was built with them, generated from
// data/font.ftb, font8x8.ftb and font8x14.ftb by the build, for
// InitTextBuiltIn and BuiltInFont.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

extern const std::array<uint8_t, 4096> kBuiltInFont;      // glyph c's row r at 16 * c + r
extern const std::array<uint8_t, 2048> kBuiltInFont8x8;   // at 8 * c + r
extern const std::array<uint8_t, 3584> kBuiltInFont8x14;  // at 14 * c + r

}  // namespace graphics
