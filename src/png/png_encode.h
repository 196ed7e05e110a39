// A PNG encoder for systems without libpng (Windows, the browser), on the
// single-file stb writer: pictures of 8-bit channels as a PNG file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <raster/screen.h>

namespace display {

// width x height pixels, row-major and packed, channels bytes a pixel (3:
// red, green, blue; 4: and alpha): the bytes of the PNG file, empty when the
// encoder failed.
[[nodiscard]] std::vector<uint8_t> EncodePng(std::span<const uint8_t> pixels, int width, int height, int channels);

// The screen as 8-bit red, green and blue, each word widened by bit
// replication (rgb565.h), ready for EncodePng with 3 channels.
[[nodiscard]] std::vector<uint8_t> ScreenRgb(std::span<const std::byte, graphics::kScreenBytes> screen);

}  // namespace display
