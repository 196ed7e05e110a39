#include "platform/console_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/run_time_error.h"
#include "platform/standard_streams.h"

namespace platform {
namespace {

constexpr int kMaxDecimals = 18;  // 10^18 is still exact in a 64-bit significand
// From here on every long double is a whole number, so nothing is rounded:
// 2^(significand bits), 2^64 for x87's extended, 2^113 for a quad (aarch64),
// 2^53 where long double is a double.
constexpr long double kWholeFrom = [] {
  long double power = 1.0L;
  for (int bit = 0; bit < std::numeric_limits<long double>::digits; ++bit) power *= 2;
  return power;
}();

// 10^places, exact: 5^18 fits in the significand.
long double power_of_ten(size_t places) {
  long double power = 1.0L;
  for (size_t i = 0; i < places; ++i) power *= 10.0L;
  return power;
}

// The decimal digits of a whole, non-negative long double.
std::string whole_digits(long double whole) {
  std::array<char, 5000> text;  // the largest long double has 4,933 digits
  const int length = std::snprintf(text.data(), text.size(), "%.0Lf", whole);
  return std::string(text.data(), static_cast<size_t>(std::clamp(length, 0, static_cast<int>(text.size()) - 1)));
}

}  // namespace

std::string FormatFixedPoint(long double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  const bool negative = value < 0;
  const std::string sign = negative ? "-" : "";
  const long double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return sign + "Inf";
  const auto places = static_cast<size_t>(std::clamp(decimals, 0, kMaxDecimals));
  std::string digits;
  if (magnitude >= kWholeFrom) {
    digits = whole_digits(magnitude) + std::string(places, '0');
  } else {
    // roundl rounds half away from zero.
    digits = whole_digits(std::roundl(magnitude * power_of_ten(places)));
  }
  if (places == 0) return sign + digits;
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  digits.insert(digits.size() - places, 1, '.');
  return sign + digits;
}

}  // namespace platform

namespace services {
using namespace platform;

void WriteStandardOutput(std::string_view text) {
  // A write to a closed pipe fails with EPIPE instead of raising SIGPIPE,
  // whose default action would end the program without a report.
  IgnoreBrokenPipe();
  while (!text.empty()) {
    std::string reason;
    const size_t put = WriteSomeStandardOutput(text, reason);
    if (put == 0) RunTimeError(kDiskWriteError, "cannot write standard output: " + reason);
    text.remove_prefix(put);
  }
}

void WriteFixedPoint(long double value, int decimals) { WriteStandardOutput(FormatFixedPoint(value, decimals)); }

void WriteLineEnd() { WriteStandardOutput("\n"); }

}  // namespace services
