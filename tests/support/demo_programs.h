// The three programs built from demo/main.cpp, as the process tests start
// them, and the options of a headless start.
#pragma once

#include <cstdint>
#include <filesystem>

#include "child_process.h"
#if !defined(_WIN32)
#include "robustness_child.h"
#endif

struct DemoProgram {
  const char* name;
  const char* path;
  bool rows;  // horizontal stripes (rasterdemo-rows)
};

inline constexpr DemoProgram kColumnsProgram = {"rasterdemo-columns", RASTER_COLUMNS_PROGRAM, false};
inline constexpr DemoProgram kRowsProgram = {"rasterdemo-rows", RASTER_ROWS_PROGRAM, true};
inline constexpr DemoProgram kBenchProgram = {"rasterdemo-bench", RASTER_BENCH_PROGRAM, false};
inline constexpr DemoProgram kStripePrograms[] = {kColumnsProgram, kRowsProgram};
inline constexpr DemoProgram kDemoPrograms[] = {kColumnsProgram, kRowsProgram, kBenchProgram};

// The stripes' colours, 001Fh, 07C0h and FFDFh, as a snapshot widens them to
// 8 bits a channel.
inline constexpr uint32_t kStripeBlue = 0x0000FF;
inline constexpr uint32_t kStripeGreen = 0x00FB00;
inline constexpr uint32_t kStripeWhite = 0xFFFBFF;

#if !defined(_WIN32)
// `program` with no window, writing a snapshot screen.png when graphics mode
// ends, in `folder` (the test's own when empty).
inline robustness::ChildOptions HeadlessStart(const DemoProgram& program, const std::filesystem::path& folder = {}) {
  robustness::ChildOptions options;
  options.argv = {program.path};
  options.directory = folder;
  options.env = HeadlessEnvironment();
  return options;
}
#endif
