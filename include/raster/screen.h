// The screen's geometry, shared by the drawing core, the emulated adapter and
// the displays: 640 x 480 pixels of 16-bit 5:6:5 colour words, row-major with
// no gap, 1,280 bytes a scan line, as the frame buffer and video memory in
// mode 111h both hold them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace graphics {

inline constexpr int32_t kScreenWidth = 640;
inline constexpr int32_t kScreenHeight = 480;
inline constexpr size_t kScreenPixels = size_t{kScreenWidth} * kScreenHeight;  // 307,200
inline constexpr size_t kScreenBytes = kScreenPixels * 2;                       // 614,400

}  // namespace graphics
