// Random integers that are the same on every standard library. The engines
// (std::mt19937) are specified to the bit, but std::uniform_int_distribution
// is each library's own algorithm, so libc++ (the browser build) and
// libstdc++ would draw different cases from the same seed; this one scales
// the engine's raw 32-bit output by a fixed rule instead.
#pragma once

#include <cstdint>

namespace raster_test {

// A value in [low, high], both included.
template <class T>
class UniformInt {
 public:
  UniformInt(T low, T high) : low_(low), span_(static_cast<uint64_t>(high) - static_cast<uint64_t>(low)) {}

  template <class Engine>
  T operator()(Engine& engine) const {
    static_assert(Engine::min() == 0 && (Engine::max() == 0xFFFFFFFFu || Engine::max() == UINT64_MAX),
                  "an engine of 32-bit or 64-bit output, such as std::mt19937 or std::mt19937_64");
    uint64_t offset;
    if constexpr (Engine::max() == UINT64_MAX) {
      offset = static_cast<uint64_t>(engine());
      if (span_ != UINT64_MAX) offset %= span_ + 1;
    } else if (span_ < 0xFFFFFFFFu) {
      // Fewer than 2^32 values: the draw times their count, the high half.
      offset = (uint64_t{static_cast<uint32_t>(engine())} * (span_ + 1)) >> 32;
    } else {
      const uint64_t high = static_cast<uint32_t>(engine());
      offset = high << 32 | static_cast<uint32_t>(engine());
      if (span_ != UINT64_MAX) offset %= span_ + 1;
    }
    return static_cast<T>(static_cast<uint64_t>(low_) + offset);
  }

 private:
  T low_;
  uint64_t span_;  // high - low, modulo 2^64
};

}  // namespace raster_test
