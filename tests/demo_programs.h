// The three programs built from demo/main.cpp, as the process tests start
// them, and the options of a headless start.
#pragma once

#include <filesystem>

#include "robustness_child.h"

struct DemoProgram {
  const char* name;
  const char* path;
  bool rows;   // horizontal stripes (rasterdemo-rows)
  bool bench;  // runs its measurements for seconds instead of waiting for a line
};

inline constexpr DemoProgram kColumnsProgram = {"rasterdemo-columns", RASTER_COLUMNS_PROGRAM, false, false};
inline constexpr DemoProgram kRowsProgram = {"rasterdemo-rows", RASTER_ROWS_PROGRAM, true, false};
inline constexpr DemoProgram kBenchProgram = {"rasterdemo-bench", RASTER_BENCH_PROGRAM, false, true};
inline constexpr DemoProgram kStripePrograms[] = {kColumnsProgram, kRowsProgram};
inline constexpr DemoProgram kDemoPrograms[] = {kColumnsProgram, kRowsProgram, kBenchProgram};

// `program` with no window, writing a snapshot screen.png when graphics mode
// ends, in `folder` (the test's own when empty).
inline robustness::ChildOptions HeadlessStart(const DemoProgram& program, const std::filesystem::path& folder = {}) {
  robustness::ChildOptions options;
  options.argv = {program.path};
  options.directory = folder;
  options.env = {{"RASTER_DISPLAY", "headless"}, {"RASTER_SNAPSHOT", "screen.png"}};
  return options;
}
