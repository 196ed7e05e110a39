// The reference's arithmetic as the rules state it (16-bit wrapping, colour
// packing), and what a frame holds compared with a colour or another frame.
// Every reference of this folder, the tests, the fuzzer and the benchmarks
// count and report pixels through these.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include <raster/core.h>

namespace reference {

inline constexpr int64_t kWidth = graphics::kScreenWidth, kHeight = graphics::kScreenHeight;

// The low 16 bits of v read as a signed value.
[[nodiscard]] inline int16_t Low16(int64_t v) {
  const int64_t low = ((v % 65536) + 65536) % 65536;
  return static_cast<int16_t>(low >= 32768 ? low - 65536 : low);
}

// The low 16 bits of r * 2048 + g * 64 + b.
[[nodiscard]] inline graphics::tColor Pack(int32_t r, int32_t g, int32_t b) {
  const int64_t sum = int64_t{r} * 2048 + int64_t{g} * 64 + int64_t{b};
  return static_cast<graphics::tColor>(Low16(sum));
}

[[nodiscard]] inline std::string Hex(uint32_t v) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << v;
  return out.str();
}

// Every pixel of frame := colour.
inline void FillFrame(graphics::tColor colour, graphics::tBuf& frame = graphics::Buf) {
  frame[0].fill(colour);
  std::fill(frame.begin() + 1, frame.end(), frame[0]);
}

// The pixels of frame that differ from colour.
[[nodiscard]] inline size_t PixelsNot(graphics::tColor colour, const graphics::tBuf& frame = graphics::Buf) {
  size_t count = 0;
  for (const auto& row : frame)
    count += static_cast<size_t>(std::count_if(row.begin(), row.end(), [colour](auto p) { return p != colour; }));
  return count;
}

// How many differing pixels a report names; the count covers them all.
inline constexpr size_t kPixelsShown = 6;

// Where two pictures of the screen's size differ, "" where they agree: what
// they are, how many pixels differ and the first few of them, in hex.
// actual(x, y) and expected(x, y) give the pixels, of any width.
template <typename Actual, typename Expected>
[[nodiscard]] std::string Differences(Actual actual, Expected expected, std::string_view what) {
  std::ostringstream out;
  size_t count = 0;
  for (int64_t y = 0; y < kHeight; ++y)
    for (int64_t x = 0; x < kWidth; ++x) {
      const uint32_t a = actual(x, y), e = expected(x, y);
      if (a != e && count++ < kPixelsShown)
        out << " (" << x << ", " << y << ") is " << Hex(a) << ", expected " << Hex(e) << ";";
    }
  if (count == 0) return "";
  return std::string(what) + ": " + std::to_string(count) + " pixels differ:" + out.str();
}

// The same for two frames; frames that agree cost one memcmp.
[[nodiscard]] inline std::string Differences(const graphics::tBuf& actual, const graphics::tBuf& expected,
                                             std::string_view what) {
  if (std::memcmp(actual.data(), expected.data(), sizeof(graphics::tBuf)) == 0) return "";
  const auto pixel_of = [](const graphics::tBuf& frame) {
    return [&frame](int64_t x, int64_t y) -> uint32_t { return frame[static_cast<size_t>(y)][static_cast<size_t>(x)]; };
  };
  return Differences(pixel_of(actual), pixel_of(expected), what);
}

}  // namespace reference
