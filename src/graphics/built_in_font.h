// The font file's 4096 bytes as the library was built with them, generated
// from data/font.ftb by the build, for InitTextBuiltIn.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

extern const std::array<uint8_t, 4096> kBuiltInFont;  // glyph c's row r at 16 * c + r

}  // namespace graphics
