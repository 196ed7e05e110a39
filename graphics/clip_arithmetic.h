// The offset arithmetic of the clippers, shared by the line and polygon
// clippers. Internal to the graphics unit.
#pragma once

#include <cstdint>

namespace graphics::detail {

// R(numerator / denominator, distance): the quotient rounded to a 64-bit
// significand (round to nearest, ties to even), times distance rounded to a
// 64-bit significand again, then rounded to the nearest integer with exact
// halves to even. This is what x87 extended precision computes; it is done
// here with integers so that every platform and compiler gives the same
// pixels. A zero denominator gives 0.
[[nodiscard]] int64_t ClipOffset(int64_t numerator, int64_t denominator, int64_t distance) noexcept;

}  // namespace graphics::detail
