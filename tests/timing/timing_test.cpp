// The stopwatch, driven by a scripted clock, its report line, and the
// fixed-point console output it is written with.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/win32_system.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "death_test_style.h"
#include "platform/console_output.h"
#include "scripted_clock.h"
#include "stdout_capture.h"
#include <raster/system_time.h>
#include <raster/timing.h>

namespace {

// The exact decimal digits of a whole, non-negative long double, from the
// bits of its significand by doubling a decimal number, whatever the format
// of long double (x87's 64-bit significand, a 113-bit quad, or a double).
std::string exact_whole_digits(long double whole) {
  int exponent = 0;
  long double fraction = std::frexp(whole, &exponent);  // whole = fraction * 2^exponent
  std::vector<int> digits{0};                            // lowest first
  for (; exponent > 0; --exponent) {
    fraction *= 2;
    int carry = fraction >= 1 ? 1 : 0;
    fraction -= carry;
    for (int& digit : digits) {
      digit = digit * 2 + carry;
      carry = digit / 10;
      digit %= 10;
    }
    if (carry != 0) digits.push_back(carry);
  }
  std::string text;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) text += static_cast<char>('0' + *digit);
  return text;
}

class Stopwatch : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted_clock::Install();
    timing::Time0 = 0;
  }
  void TearDown() override { timing::SetSystemTimeSource(nullptr); }
};

}  // namespace

TEST_F(Stopwatch, TheStampCountsHundredthsSinceMidnight) {
  struct Case {
    timing::SystemTime time;
    int32_t stamp;
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, 0}, Case{{12, 0, 0, 0}, 4'320'000}, Case{{1, 2, 3, 4}, 372'304},
                        Case{{23, 59, 59, 99}, 8'639'999}}) {
    static timing::SystemTime now;
    now = c.time;
    timing::SetSystemTimeSource([] { return now; });
    EXPECT_EQ(timing::SuperGetTime(), c.stamp) << c.time.hour << ":" << c.time.minute;
  }
}

TEST_F(Stopwatch, Time1TakesTheStampAndTime2LeavesTheElapsedHundredths) {
  struct Case {
    const char* what;
    int32_t start, stop, elapsed;
  };
  const std::vector<Case> cases = {
      {"across midnight", 8'639'990, 10, 20},
      {"within one hundredth", 4'320'000, 4'320'000, 0},
      {"a plain interval", 100, 12'445, 12'345},
      {"exactly 24 hours", 5'000, 5'000, 0},
      {"24 hours and 5 hundredths", 8'639'998, 3, 5},
      {"from midnight to its last hundredth", 0, 8'639'999, 8'639'999},
  };
  for (const Case& c : cases) {
    scripted_clock::stamps = {c.start, c.stop};
    timing::Time1();
    EXPECT_EQ(timing::Time0, c.start) << c.what;
    timing::Time2();
    EXPECT_EQ(timing::Time0, c.elapsed) << c.what;
  }
}

TEST_F(Stopwatch, Time2WithoutTime1MeasuresFromMidnight) {
  scripted_clock::stamps = {4'320'000};
  timing::Time2();
  EXPECT_EQ(timing::Time0, 4'320'000);
}

TEST_F(Stopwatch, Time3WritesTheReportLine) {
  struct Case {
    int32_t time0;
    std::string line;
  };
  for (const Case& c : {Case{0, "Program worked 0.00 seconds\n"}, Case{5, "Program worked 0.05 seconds\n"},
                        Case{200, "Program worked 2.00 seconds\n"}, Case{12345, "Program worked 123.45 seconds\n"},
                        Case{8639999, "Program worked 86399.99 seconds\n"}}) {
    StdoutCapture out;
    timing::Time0 = c.time0;
    timing::Time3();
    EXPECT_EQ(out.Text(), c.line);
  }
}

TEST_F(Stopwatch, AReportOfAnIntervalInOneHundredthSaysZero) {
  scripted_clock::stamps = {777, 777};
  StdoutCapture out;
  timing::Time1();
  timing::Time2();
  timing::Time3();
  EXPECT_EQ(out.Text(), "Program worked 0.00 seconds\n");
}

#if defined(_WIN32)
// A pipe whose reader has gone: the write fails (Windows raises no signal
// for it), and the report gives the system's own reason.
TEST(StopwatchDeathTest, AClosedPipeIsRunTimeError101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  ::CloseHandle(read_end);
  EXPECT_EXIT(
      {
        ::SetStdHandle(STD_OUTPUT_HANDLE, write_end);
        timing::Time3();
      },
      ::testing::ExitedWithCode(101),
      "run-time error 101: cannot write standard output: " + platform::SystemErrorMessage(ERROR_NO_DATA));
}
#else
TEST(StopwatchDeathTest, AFailedReportWriteIsRunTimeError101) {
  UseReexecutingDeathTests();
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // Only the child's standard output is replaced.
  EXPECT_EXIT(
      {
        ::dup2(full, STDOUT_FILENO);
        timing::Time3();
      },
      ::testing::ExitedWithCode(101), "run-time error 101: cannot write standard output: No space left on device");
}

TEST(StopwatchDeathTest, AClosedPipeIsRunTimeError101NotASignal) {
  UseReexecutingDeathTests();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  EXPECT_EXIT(
      {
        ::dup2(fds[1], STDOUT_FILENO);
        timing::Time3();
      },
      ::testing::ExitedWithCode(101), "run-time error 101: cannot write standard output: Broken pipe");
}
#endif

TEST(SystemClock, SuperGetTimeIsTheLocalTimeOfDay) {
  // The stamp lies between the local times of day just before and after it,
  // in hundredths truncated, read from the clock the stamp is made from (the
  // system clock; std::time may lag it by a tick), unless midnight passed
  // meanwhile or the clock was set back.
  const auto hundredths_of_day = [] {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto whole = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto seconds = static_cast<std::time_t>(whole.count());
    const std::tm local = *std::localtime(&seconds);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - whole).count() / 10;
    return (local.tm_hour * 3600 + local.tm_min * 60 + second) * 100 + static_cast<int>(hundredths);
  };
  const int before = hundredths_of_day();
  const int32_t stamp = timing::SuperGetTime();
  const int after = hundredths_of_day();
  if (after < before) GTEST_SKIP() << "midnight passed, or the clock was set back";
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
}

TEST(FixedPoint, RoundsHalfAwayFromZeroWithNoPaddingOrPlusSign) {
  struct Case {
    long double value;
    int decimals;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0.5L, 0, "1"},           {1.5L, 0, "2"},           {2.5L, 0, "3"},  // not to even
      {25.6L, 0, "26"},         {32.0L, 0, "32"},         {0.4L, 0, "0"},
      {-0.5L, 0, "-1"},         {-2.25L, 1, "-2.3"},      {0.125L, 2, "0.13"},
      {0.05L, 2, "0.05"},       {0.0L, 2, "0.00"},        {-0.001L, 2, "-0.00"},
      {86399.99L, 2, "86399.99"}, {1234567890123.0L, 0, "1234567890123"},
      {7.0L, 3, "7.000"},       {0.0001L, 4, "0.0001"},   {0x1p100L, 1, "1267650600228229401496703205376.0"},
      // Beyond the significand every digit of the value held is printed, not
      // the digits of the literal: 1e30L is 10^30 where long double is a
      // 113-bit quad, 10^30 + 24696061952 with x87's 64 bits.
      {1e30L, 1, exact_whole_digits(1e30L) + ".0"},
      {-1e30L, 0, "-" + exact_whole_digits(1e30L)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::FormatFixedPoint(c.value, c.decimals), c.text) << static_cast<double>(c.value);
}

// The widest values that still have a fraction, those below 2^(significand
// bits): beyond x87's 2^64 where long double is wider, as on aarch64.
TEST(FixedPoint, TheWidestValuesWithAFractionRoundItHalfAwayFromZero) {
  const int bits = std::numeric_limits<long double>::digits;
  const long double even_and_a_half = std::ldexp(1.0L, bits - 1) - 1.5L;  // rounding to even would go down
  const long double and_a_half = std::ldexp(1.0L, bits - 5) + 0.5L;       // times 10 still exact
  EXPECT_EQ(platform::FormatFixedPoint(even_and_a_half, 0), exact_whole_digits(even_and_a_half + 0.5L));
  EXPECT_EQ(platform::FormatFixedPoint(-even_and_a_half, 0), "-" + exact_whole_digits(even_and_a_half + 0.5L));
  EXPECT_EQ(platform::FormatFixedPoint(and_a_half, 1), exact_whole_digits(and_a_half - 0.5L) + ".5");
}

TEST(FixedPoint, NamesValuesThatAreNoNumbers) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(platform::FormatFixedPoint(inf, 0), "Inf");
  EXPECT_EQ(platform::FormatFixedPoint(-inf, 2), "-Inf");
  EXPECT_EQ(platform::FormatFixedPoint(std::numeric_limits<long double>::quiet_NaN(), 2), "NaN");
}

TEST(FixedPoint, EveryStopwatchReadingPrintsItsOwnHundredths) {
  // Time0 / 100 printed with two decimals gives back Time0's digits, for a
  // spread of values across the whole day.
  for (int32_t t = 0; t < timing::kHundredthsPerDay; t += 997) {
    const std::string expected = std::to_string(t / 100) + "." + std::to_string(t % 100 / 10) + std::to_string(t % 10);
    ASSERT_EQ(platform::FormatFixedPoint(static_cast<long double>(t) / 100.0L, 2), expected);
  }
}
