// The benchmark kit of the demonstration programs: nine workloads, each one
// library operation repeated across the screen, the keyboard poll KeyPressed, and
// the driver Testing, which finds how often a workload runs per second by
// doubling its repeat count until one timed pass lasts at least 2.00 seconds.
// The workloads set nothing up: they draw with the colours, cursor and screen
// state that are current, and those that touch the display assume graphics
// mode. The stripe programs call none of this; rasterdemo-bench runs it.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <raster/raster.h>

namespace demo {

// ClearScreen once.
inline void TestClearScreen() { graphics::ClearScreen(); }

// OutputToScreen once.
inline void TestOutputToScreen() { graphics::OutputToScreen(); }

// ClearDevice once.
inline void TestClearDevice() { graphics::ClearDevice(); }

// 480 full-width spans, rows 0 to 479.
inline void TestDrawHLine() {
  for (int32_t y = 0; y <= 479; ++y) graphics::DrawHLine(y, 0, 639);
}

// 640 full-height spans, columns 0 to 639.
inline void TestDrawVLine() {
  for (int32_t x = 0; x <= 639; ++x) graphics::DrawVLine(x, 0, 479);
}

// 968 lines: for each i from 0 to 120, two fans from each corner, one to the
// far vertical edge and one to the far horizontal edge, ending 0 to 120
// pixels from the corner's own row or column; for i = 0, the four screen
// edges, each drawn in both directions.
inline void TestDrawLine() {
  for (int32_t i = 0; i <= 120; ++i) {
    graphics::DrawLine(0, 0, 639, i);
    graphics::DrawLine(639, 0, 0, i);
    graphics::DrawLine(0, 479, 639, 479 - i);
    graphics::DrawLine(639, 479, 0, 479 - i);
    graphics::DrawLine(0, 0, i, 479);
    graphics::DrawLine(0, 479, i, 0);
    graphics::DrawLine(639, 0, 639 - i, 479);
    graphics::DrawLine(639, 479, 639 - i, 0);
  }
}

// 307,200 pixels, row by row.
inline void TestDrawPutPixel() {
  for (int32_t y = 0; y <= 479; ++y)
    for (int32_t x = 0; x <= 639; ++x) graphics::DrawPutPixel(x, y);
}

// "!" in each of the 2,400 cells, row by row; the cursor ends at (80, 30).
inline void TestPutChar() {
  for (int32_t y = 1; y <= 30; ++y)
    for (int32_t x = 1; x <= 80; ++x) {
      graphics::GotoXY(x, y);
      graphics::PutChar('!');
    }
}

// The ten digits 1 to 0, eight times: one row of the text grid.
inline constexpr std::string_view kDigitRow =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
static_assert(kDigitRow.size() == 80);

// 30 rows of digits, one whole text screen: the cursor comes back to where it
// was.
inline void TestWriteS() {
  for (int32_t i = 1; i <= 30; ++i) graphics::WriteS(kDigitRow);
}

// True while a key pressed in the window or a byte on standard input waits;
// answers at once and takes nothing.
[[nodiscard]] inline bool KeyPressed() { return services::KeyWaiting(); }

using Workload = void (*)();

// A pass that lasts this many hundredths or more ends a measurement.
inline constexpr int32_t kMeasuredPass = 200;
// The largest repeat count: doubling it would overflow.
inline constexpr int32_t kMostCalls = int32_t{1} << 30;

// Runs timed passes of 1, 2, 4 ... calls of workload until one lasts at least
// least_pass hundredths, and returns the number of calls in that last pass,
// whose hundredths Time0 holds. Should the clock stand still, the pass of
// most_calls calls (a power of two) is the last, where the doubling would
// otherwise overflow.
inline int32_t MeasureCalls(Workload workload, int32_t least_pass = kMeasuredPass,
                            int32_t most_calls = kMostCalls) {
  int32_t n = 1;
  for (;;) {
    timing::Time1();
    for (int32_t i = 1; i <= n; ++i) workload();
    timing::Time2();
    if (timing::Time0 >= least_pass || n >= most_calls) return n;
    n *= 2;
  }
}

// Calls per second: n / (hundredths / 100), in extended precision.
[[nodiscard]] inline long double Rate(int32_t n, int32_t hundredths) {
  return static_cast<long double>(n) / (static_cast<long double>(hundredths) / 100.0L);
}

// Writes "FPS=" and the rate of n calls in Time0 hundredths, rounded to a
// whole number with halves up, then ends the line.
inline void WriteRate(int32_t n) {
  services::WriteStandardOutput("FPS=");
  services::WriteFixedPoint(Rate(n, timing::Time0), 0);
  services::WriteLineEnd();
}

// Measures TestWriteS, reports the last pass with Time3, presents the frame
// (which shows the text of the passes), and writes its rate: "FPS=" and a
// whole number. Only the workload calls are timed.
inline void Testing() {
  const int32_t n = MeasureCalls(TestWriteS);
  timing::Time3();
  graphics::OutputToScreen();
  WriteRate(n);
}

// rasterdemo-bench measures these, in this order, after Testing.
struct NamedWorkload {
  std::string_view name;
  Workload workload;
};
inline constexpr NamedWorkload kBenchWorkloads[] = {
    {"TestClearScreen", TestClearScreen},
    {"TestOutputToScreen", TestOutputToScreen},
    {"TestClearDevice", TestClearDevice},
    {"TestDrawHLine", TestDrawHLine},
    {"TestDrawVLine", TestDrawVLine},
    {"TestDrawLine", TestDrawLine},
    {"TestDrawPutPixel", TestDrawPutPixel},
    {"TestPutChar", TestPutChar},
    {"TestWriteS", TestWriteS},
};

// A test setting, not for measuring: RASTER_BENCH_PASS=N (1 to 200) ends each
// of rasterdemo-bench's workload measurements at the first pass of N
// hundredths or more instead of 200, so that a test run is short. Testing
// keeps its 200. Unset or empty, the measurements are the standard ones.
inline constexpr const char* kBenchPassVariable = "RASTER_BENCH_PASS";

[[nodiscard]] inline int32_t BenchPassFromEnvironment() {
  const std::optional<std::string_view> setting = services::Setting(kBenchPassVariable);
  if (!setting) return kMeasuredPass;
  const std::string_view text = *setting;
  int32_t pass = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pass);
  if (error == std::errc{} && end == text.data() + text.size() && pass >= 1 && pass <= kMeasuredPass) return pass;
  std::fprintf(stderr, "%s: %s=%.*s is not a whole number from 1 to %d; using %d\n", services::ProgramName().c_str(),
               kBenchPassVariable, static_cast<int>(text.size()), text.data(), kMeasuredPass, kMeasuredPass);
  return kMeasuredPass;
}

// rasterdemo-bench after the units' start-up: graphics mode, Testing, then
// one line "NAME FPS=N" for each workload, each measured as Testing measures,
// and text mode again.
inline int BenchmarkProgram() {
  const int32_t least_pass = BenchPassFromEnvironment();
  graphics::InitGraph();
  Testing();
  for (const NamedWorkload& entry : kBenchWorkloads) {
    const int32_t n = MeasureCalls(entry.workload, least_pass);
    services::WriteStandardOutput(entry.name);
    services::WriteStandardOutput(" ");
    WriteRate(n);
  }
  graphics::CloseGraph();
  return 0;
}

}  // namespace demo
