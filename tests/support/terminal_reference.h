// The terminal picture's box filter written from its rule, per source pixel,
// for the tests: each pixel of the 640 x 480 picture, given as 0x00RRGGBB by
// pixel(x, y), adds to the half cell floor(x W / 640), floor(y H / 480); each
// channel's sum is divided by the count, rounded half up. Row-major W x H.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

template <class Pixel>
std::vector<uint32_t> BoxFilterReference(Pixel pixel, int w, int h) {
  std::vector<std::array<uint64_t, 4>> sums(static_cast<size_t>(w) * static_cast<size_t>(h), {0, 0, 0, 0});
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t rgb = pixel(x, y);
      auto& s = sums[static_cast<size_t>(y * h / 480) * static_cast<size_t>(w) + static_cast<size_t>(x * w / 640)];
      s[0] += rgb >> 16 & 0xFF;
      s[1] += rgb >> 8 & 0xFF;
      s[2] += rgb & 0xFF;
      ++s[3];
    }
  std::vector<uint32_t> halves;
  for (const auto& s : sums) {
    const auto mean = [&](uint64_t sum) { return static_cast<uint32_t>((sum + s[3] / 2) / s[3]); };
    halves.push_back(mean(s[0]) << 16 | mean(s[1]) << 8 | mean(s[2]));
  }
  return halves;
}
