// The clip offset R(q, d) and the wide helper of the off-screen line walk.
//
// The integer ClipOffset is the one every platform uses. On x86-64 with an
// 80-bit long double the x87 unit computes the same three roundings in
// hardware, so there the two are compared over a large set of random, tie and
// near-tie operands. A failing case prints as a row for the table below.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "core/clip_arithmetic.h"
#include "uniform_int.h"

namespace {

using graphics::detail::ClipOffset;
using graphics::detail::MulAddDivFloor;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct OffsetCase {
  int64_t numerator;
  int64_t denominator;
  int64_t distance;
  int64_t expected;
};

std::string AsRow(int64_t n, int64_t d, int64_t m, int64_t expected) {
  std::ostringstream row;
  row << "{" << n << ", " << d << ", " << m << ", " << expected << "},";
  return row.str();
}

TEST(ClipOffset, WorkedCases) {
  const OffsetCase cases[] = {
      // 42/20 rounded to 64 bits, times 15, lies just below 31.5; exact
      // arithmetic or a 53-bit significand would give 32.
      {42, 20, 15, 31},
      {-42, -20, 15, 31},
      {42, -20, 15, -31},
      {-42, 20, -15, 31},
      // Exact halves of the offset go to the even integer.
      {1, 2, 1, 0},
      {3, 2, 1, 2},
      {1, 2, 3, 2},
      {1, 2, 5, 2},
      {1, 2, -1, 0},
      {-3, 2, 1, -2},
      {-5, 2, 1, -2},
      // A rounded quotient that the product brings back to an integer.
      {1, 3, 3, 1},
      {2, 3, -3, -2},
      // The moves of a line from (-20, -20) to (700, 500) clipped to the screen.
      {520, 720, 20, 14},
      {700, 506, 6, 8},
      {-500, -692, -61, -44},
      // Zero operands, and a zero denominator, give 0.
      {0, 7, 3, 0},
      {5, 7, 0, 0},
      {5, 0, 3, 0},
      {0, 0, 0, 0},
      // Wide operands: exact where the result fits, saturated where not.
      {kMax, kMax, kMax, kMax},
      {kMin, kMin, kMin, kMin},
      {kMin, 1, 1, kMin},
      {kMin, -1, 1, kMax},
      {kMin, 1, -1, kMax},
      {kMin, 1, 2, kMin},
      {kMax, 1, 2, kMax},
      {kMax, -1, kMax, kMin},
      {1, kMin, 1, 0},
      {1, kMax, kMax, 1},
      {int64_t{1} << 62, kMin, -1, 0},   // exactly one half
      {int64_t{3} << 61, kMin, -1, 1},   // three quarters
      {int64_t{1} << 61, int64_t{1} << 62, 3, 2},
      {4294967295, 4294967296, 4294967296, 4294967295},
  };
  for (const OffsetCase& c : cases) {
    EXPECT_EQ(ClipOffset(c.numerator, c.denominator, c.distance), c.expected)
        << AsRow(c.numerator, c.denominator, c.distance, c.expected);
  }
}

TEST(MulAddDivFloor, Cases) {
  constexpr uint64_t kAll = std::numeric_limits<uint64_t>::max();
  struct Case {
    uint64_t a, b, c, d, expected;
  };
  const Case cases[] = {
      {3, 5, 1, 4, 4},
      {7, 0, 3, 2, 1},
      {0, 0, 0, 1, 0},
      {kAll, kAll, 0, kAll, kAll},
      {kAll, kAll, kAll - 1, kAll, kAll},  // (M^2 + M - 1) / M = M + 1 - 1/M
      {kAll, kAll, kAll, kAll, kAll},      // M + 1 does not fit: saturated
      {uint64_t{1} << 32, uint64_t{1} << 32, 0, 1, kAll},
      {uint64_t{1} << 32, uint64_t{1} << 32, 0, 2, uint64_t{1} << 63},
      {8589934591, 8589934591, 4294967295, 8589934592, 8589934590},
      // The largest quotient, M = d * 2^64 - 1 over d, for divisors whose top
      // bit and top 32-bit digit differ: each quotient digit's estimate is
      // corrected.
      {kAll, 3, 2, 3, kAll},
      {kAll, 0x100000001, 0x100000000, 0x100000001, kAll},
      {kAll, 0xFFFFFFFF00000001, 0xFFFFFFFF00000000, 0xFFFFFFFF00000001, kAll},
      {kAll, 0x8000000000000001, 0x8000000000000000, 0x8000000000000001, kAll},
      {kAll, 0x80000000FFFFFFFF, 0x80000000FFFFFFFE, 0x80000000FFFFFFFF, kAll},
      {kAll, uint64_t{1} << 63, 0, 0x8000000000000001, 0xFFFFFFFFFFFFFFFD},
      {0x123456789ABCDEF0, 0xFEDCBA9876543210, 0x1111, 0xF0000000000000FF, 0x1354EEFA7F74C00F},
      {0x10000000007, 0x10000000009, 5, 0x1FFFFFFFF, 0x800000004800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulAddDivFloor(c.a, c.b, c.c, c.d), c.expected) << c.a << " * " << c.b << " + " << c.c << " / " << c.d;
  }
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Uint128;

TEST(MulAddDivFloor, AgreesWithInt128) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 200000; ++i) {
    const auto pick = [&random] { return random() >> (random() % 64); };
    const uint64_t a = pick(), b = pick(), c = pick(), d = pick() | 1;
    const Uint128 exact = (static_cast<Uint128>(a) * b + c) / d;
    const uint64_t expected = exact >> 64 != 0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(exact);
    ASSERT_EQ(MulAddDivFloor(a, b, c, d), expected) << a << " * " << b << " + " << c << " / " << d;
  }
}
#endif

#if defined(__x86_64__) && LDBL_MANT_DIG == 64

// The x87 unit's answer: quotient and product each rounded to a 64-bit
// significand, then nearbyint in the default mode (nearest, halves to even).
int64_t X87Offset(int64_t n, int64_t d, int64_t m) {
  if (d == 0) return 0;
  const long double q = static_cast<long double>(n) / static_cast<long double>(d);
  const long double r = std::nearbyint(q * static_cast<long double>(m));
  if (r >= 0x1p63L) return kMax;
  if (r <= -0x1p63L) return kMin;
  return static_cast<int64_t>(r);
}

// The same with a 53-bit significand: only to show that the operands tested
// here tell the two precisions apart.
int64_t DoubleOffset(int64_t n, int64_t d, int64_t m) {
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(n) / static_cast<double>(d) * static_cast<double>(m)));
}

// The inverse of a modulo a modulus they are both prime to (extended Euclid).
int64_t InverseModulo(int64_t a, int64_t modulus) {
  int64_t r0 = modulus, r1 = a, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const int64_t q = r0 / r1;
    r0 = std::exchange(r1, r0 - q * r1);
    t0 = std::exchange(t1, t0 - q * t1);
  }
  return (t0 % modulus + modulus) % modulus;
}

class X87Comparison {
 public:
  void Check(int64_t n, int64_t d, int64_t m) {
    const int64_t expected = X87Offset(n, d, m);
    const int64_t actual = ClipOffset(n, d, m);
    if (actual != expected && ++failures_ <= 10) {
      ADD_FAILURE() << "ClipOffset gives " << actual << "; x87 row: " << AsRow(n, d, m, expected);
    }
  }
  // Counts the operands, with small results, where a 53-bit significand differs.
  void CheckAgainstDouble(int64_t n, int64_t d, int64_t m) {
    Check(n, d, m);
    if (DoubleOffset(n, d, m) != X87Offset(n, d, m)) ++double_differs_;
  }
  int64_t double_differs() const { return double_differs_; }

 private:
  int64_t failures_ = 0;
  int64_t double_differs_ = 0;
};

TEST(ClipOffsetX87, WorkedCaseIsX87) {
  EXPECT_EQ(X87Offset(42, 20, 15), 31);
  EXPECT_EQ(DoubleOffset(42, 20, 15), 32);
}

TEST(ClipOffsetX87, AllSmallOperands) {
  X87Comparison x87;
  for (int64_t n = -40; n <= 40; ++n) {
    for (int64_t d = -40; d <= 40; ++d) {
      for (int64_t m = -40; m <= 40; ++m) x87.Check(n, d, m);
    }
  }
}

// Operands as a clipper forms them on a 16-bit plane: differences of
// coordinates, and a distance no longer than the difference it divides.
TEST(ClipOffsetX87, RandomClipperOperands) {
  X87Comparison x87;
  std::mt19937_64 random(1);
  raster_test::UniformInt<int64_t> coordinate(-32768, 32767);
  for (int i = 0; i < 1000000; ++i) {
    const int64_t from_x = coordinate(random), from_y = coordinate(random);
    const int64_t to_x = coordinate(random), to_y = coordinate(random);
    const int64_t bound = raster_test::UniformInt<int64_t>(std::min(from_x, to_x), std::max(from_x, to_x))(random);
    x87.Check(to_y - from_y, to_x - from_x, bound - from_x);
  }
}

// Exact rational halves, T / 2 = (T * w) * k / (2 * k * w) for odd T, and
// their neighbours one unit away in any operand: the cases where the roundings
// of the quotient and the product decide.
TEST(ClipOffsetX87, TiesAndNearTies) {
  X87Comparison x87;
  std::mt19937_64 random(2);
  const auto upto = [&random](int64_t limit) { return raster_test::UniformInt<int64_t>(1, limit)(random); };
  const auto sign = [&random] { return (random() & 1) != 0 ? int64_t{1} : int64_t{-1}; };
  for (int i = 0; i < 300000; ++i) {
    const int64_t limit = int64_t{1} << upto(20);
    const int64_t t = 2 * upto(limit) - 1, w = upto(limit), k = upto(limit);
    const int64_t n = sign() * t * w, d = sign() * 2 * k * w, m = sign() * k;
    for (int64_t e = -1; e <= 1; ++e) {
      x87.CheckAgainstDouble(n + e, d, m);
      x87.CheckAgainstDouble(n, d + e, m);
      x87.CheckAgainstDouble(n, d, m + e);
    }
  }
  // As near a half as a quotient of integers gets without being one:
  // n * m / d = h / 2 + s / (2 * d) for odd h, s = +1 or -1, so 2 * n * m =
  // h * d + s, which has a solution h, n when d is odd and prime to m.
  for (int i = 0; i < 300000; ++i) {
    const int64_t limit = int64_t{1} << upto(20);
    const int64_t d = 2 * upto(limit) - 1, m = upto(limit);
    if (std::gcd(d, m) != 1) continue;
    const int64_t modulus = 2 * m;
    const int64_t inverse = InverseModulo(d % modulus, modulus);
    for (const int64_t s : {int64_t{1}, int64_t{-1}}) {
      const int64_t h = ((-s * inverse) % modulus + modulus) % modulus + modulus * (upto(64) - 1);
      const int64_t n = (h * d + s) / modulus;
      x87.CheckAgainstDouble(n, d, m);
      x87.CheckAgainstDouble(-n, d, m);
      x87.CheckAgainstDouble(n, -d, m);
      x87.CheckAgainstDouble(n, d, -m);
    }
  }
  EXPECT_GT(x87.double_differs(), 1000) << "the cases should separate 64-bit from 53-bit rounding";
}

// Operands of every width up to the whole int64 range, the extremes included.
TEST(ClipOffsetX87, RandomWideOperands) {
  X87Comparison x87;
  std::mt19937_64 random(3);
  const auto any = [&random]() -> int64_t {
    const uint64_t bits = random();
    switch (bits % 16) {
      case 0: return kMin;
      case 1: return kMax;
      default: return static_cast<int64_t>(bits) >> (random() % 64);
    }
  };
  for (int i = 0; i < 1000000; ++i) x87.Check(any(), any(), any());
  for (const int64_t a : {kMin, kMin + 1, int64_t{-1}, int64_t{1}, kMax - 1, kMax}) {
    for (const int64_t b : {kMin, kMin + 1, int64_t{-1}, int64_t{1}, kMax - 1, kMax}) {
      for (const int64_t c : {kMin, kMin + 1, int64_t{-1}, int64_t{1}, kMax - 1, kMax}) x87.Check(a, b, c);
    }
  }
}

#endif

}  // namespace
