// The clip offset R(q, d) as x87 extended precision computes it, with 64-bit
// integers only, so that every platform and compiler gives the same pixels.
//
// The operands are integers, so each step is an exact operation on integers
// followed by one rounding to a 64-bit significand:
//   q = n / d      long division, bit by bit, until 64 significant bits
//   p = q * m      full 128-bit product, cut back to 64 significant bits
//   R = round(p)   nearest integer, halves to even
// All three work on magnitudes; round to nearest is symmetric about zero, so
// the sign is applied last.
#include "core/clip_arithmetic.h"

#include <bit>
#include <limits>

namespace graphics::detail {
namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

// A positive binary floating-point value significand * 2^exponent.
struct Float {
  uint64_t significand;
  int exponent;
};

[[nodiscard]] uint64_t magnitude(int64_t v) noexcept {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Whether dropping `rest` (out of a unit `2 * half` of the last kept place)
// rounds the kept value up, ties to even.
[[nodiscard]] bool rounds_up(uint64_t rest, uint64_t half, uint64_t kept) noexcept {
  return rest > half || (rest == half && (kept & 1) != 0);
}

// Adds one unit in the last place; a carry out of the significand renormalises.
[[nodiscard]] Float increment(Float f) noexcept {
  return ++f.significand == 0 ? Float{kTopBit, f.exponent + 1} : f;
}

// n / d rounded to a 64-bit significand, ties to even; n and d in 1 .. 2^63.
[[nodiscard]] Float divide(uint64_t n, uint64_t d) noexcept {
  Float q{n / d, 0};
  uint64_t rest = n % d;
  // One quotient bit per round. rest < d <= 2^63, so doubling it never
  // overflows; at most 126 rounds (1 / 2^63).
  while (q.significand < kTopBit) {
    rest <<= 1;
    q.significand <<= 1;
    --q.exponent;
    if (rest >= d) {
      rest -= d;
      q.significand |= 1;
    }
  }
  // rest / d of a unit in the last place is left over: compare it with 1/2.
  // Both sides are doubled, so the half is d itself and the rest 2 * rest.
  return rounds_up(2 * rest, d, q.significand) ? increment(q) : q;
}

// f * m rounded to a 64-bit significand, ties to even.
[[nodiscard]] Float multiply(Float f, uint64_t m) noexcept {
  const Wide p = MultiplyWide(f.significand, m);
  if (p.hi == 0) return {p.lo, f.exponent};  // fits: exact
  const int shift = static_cast<int>(std::bit_width(p.hi));  // 1 .. 64 bits to drop
  if (shift == 64) {
    const Float kept{p.hi, f.exponent + 64};
    return rounds_up(p.lo, kTopBit, kept.significand) ? increment(kept) : kept;
  }
  const Float kept{(p.hi << (64 - shift)) | (p.lo >> shift), f.exponent + shift};
  const uint64_t dropped = p.lo & ((uint64_t{1} << shift) - 1);
  return rounds_up(dropped, uint64_t{1} << (shift - 1), kept.significand) ? increment(kept) : kept;
}

// The nearest integer to f, halves to even; UINT64_MAX when it does not fit.
[[nodiscard]] uint64_t round_to_integer(Float f) noexcept {
  if (f.exponent >= 0) {
    if (f.exponent >= 64 || (f.exponent > 0 && (f.significand >> (64 - f.exponent)) != 0)) {
      return std::numeric_limits<uint64_t>::max();
    }
    return f.significand << f.exponent;
  }
  const int shift = -f.exponent;
  if (shift > 64) return 0;  // f < 2^64 / 2^65: below one half
  const uint64_t whole = shift == 64 ? 0 : f.significand >> shift;
  const uint64_t fraction = shift == 64 ? f.significand : f.significand & ((uint64_t{1} << shift) - 1);
  return whole + (rounds_up(fraction, uint64_t{1} << (shift - 1), whole) ? 1 : 0);
}

}  // namespace

// From four 32 x 32-bit partial products.
Wide MultiplyWide(uint64_t a, uint64_t b) noexcept {
  constexpr uint64_t kLow = 0xFFFFFFFFu;
  const uint64_t a0 = a & kLow, a1 = a >> 32, b0 = b & kLow, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & kLow) + (p10 & kLow);  // < 3 * 2^32
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kLow)};
}

int64_t ClipOffset(int64_t numerator, int64_t denominator, int64_t distance) noexcept {
  if (numerator == 0 || denominator == 0 || distance == 0) return 0;
  const uint64_t result =
      round_to_integer(multiply(divide(magnitude(numerator), magnitude(denominator)), magnitude(distance)));
  const bool negative = ((numerator < 0) != (denominator < 0)) != (distance < 0);
  if (negative) {
    return result >= kTopBit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(result);
  }
  return result >= kTopBit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(result);
}

// Knuth's long division (algorithm D) of u by d for u.hi < d, in two digits
// of 32 bits: d shifted until its top bit is set, each quotient digit
// estimated from the top digits and corrected at most twice. The wrapping
// arithmetic of the middle remainder is exact, since it is below d.
[[nodiscard]] uint64_t divide_wide(Wide u, uint64_t d) noexcept {
  constexpr uint64_t kDigit = uint64_t{1} << 32;
  const int shift = std::countl_zero(d);
  d <<= shift;
  const uint64_t d1 = d >> 32, d0 = d & (kDigit - 1);
  const uint64_t top = shift == 0 ? u.hi : (u.hi << shift) | (u.lo >> (64 - shift));
  const uint64_t low = u.lo << shift;
  const uint64_t u1 = low >> 32, u0 = low & (kDigit - 1);
  // The quotient digit of (high * 2^32 + next) / d, from high / d1.
  auto digit = [d1, d0](uint64_t high, uint64_t next) {
    uint64_t q = high / d1, r = high - q * d1;
    while (q >= kDigit || q * d0 > kDigit * r + next) {
      --q;
      r += d1;
      if (r >= kDigit) break;
    }
    return q;
  };
  const uint64_t q1 = digit(top, u1);
  const uint64_t middle = top * kDigit + u1 - q1 * d;
  return q1 * kDigit + digit(middle, u0);
}

uint64_t MulAddDivFloor(uint64_t a, uint64_t b, uint64_t c, uint64_t d) noexcept {
  Wide p = MultiplyWide(a, b);
  p.lo += c;
  if (p.lo < c) ++p.hi;  // a * b + c < 2^128, so the carry never leaves hi
  if (p.hi >= d) return std::numeric_limits<uint64_t>::max();  // quotient >= 2^64
  if (p.hi == 0) return p.lo / d;
  return divide_wide(p, d);
}

}  // namespace graphics::detail
