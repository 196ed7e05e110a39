// The offset arithmetic of the clippers, shared by the line and polygon
// clippers, and the wide integer helpers of the off-screen line walk and the
// ellipses. Internal to the graphics unit.
#pragma once

#include <cstdint>

namespace graphics::detail {

// R(numerator / denominator, distance): the quotient rounded to a 64-bit
// significand (round to nearest, ties to even), times distance rounded to a
// 64-bit significand again, then rounded to the nearest integer with exact
// halves to even. This is what x87 extended precision computes; it is done
// here with integers so that every platform and compiler gives the same
// pixels. A zero denominator gives 0. Any int64 operands are accepted; a
// result beyond the int64 range saturates to INT64_MIN or INT64_MAX.
[[nodiscard]] int64_t ClipOffset(int64_t numerator, int64_t denominator, int64_t distance) noexcept;

// An unsigned 128-bit integer hi * 2^64 + lo.
struct Wide {
  uint64_t hi;
  uint64_t lo;
};

// The full product of two 64-bit values.
[[nodiscard]] Wide MultiplyWide(uint64_t a, uint64_t b) noexcept;

// floor((a * b + c) / d) computed exactly through a 128-bit intermediate; a
// quotient beyond the uint64 range saturates to UINT64_MAX. d must not be 0.
[[nodiscard]] uint64_t MulAddDivFloor(uint64_t a, uint64_t b, uint64_t c, uint64_t d) noexcept;

}  // namespace graphics::detail
