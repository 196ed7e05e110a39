// The stb codec beside libpng's in one program, for the PNG fuzzer's
// comparison: png_stb_decode.cpp and the codec's sources are compiled once
// more with their namespace renamed (CMake defines png as png_stb there), so
// both codecs' Decode link together. Only this plain interface crosses over.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

// The stb codec's Decode: its verdict as png::Decoded's number, and on
// kDone the 8-bit RGBA it decoded.
int StbDecode(std::span<const uint8_t> file, uint64_t max_pixels, std::vector<uint8_t>& rgba);

}  // namespace fuzz
