// The programs' standard streams on Windows, checked as on Linux: a
// standard input that cannot be read stops a program with run-time error
// 100, a standard output whose reader is gone with 101 (no signal there),
// each reported with the system's reason and the program's bare name.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "platform/win32/win32_system.h"
#include "temp_dir.h"

#if defined(RASTER_COLUMNS_PROGRAM) && defined(RASTER_BENCH_PROGRAM)

TEST(StandardStreamsOnWindows, AFailedReadIsError100AndAFailedWriteIs101) {
  struct Case {
    const char* name;
    const char* program;
    bool unreadable_input;
    int code;
    std::string report;
  };
  const Case cases[] = {
      {"rasterdemo-columns", RASTER_COLUMNS_PROGRAM, true, 100,
       "rasterdemo-columns: run-time error 100: cannot read standard input: " +
           platform::SystemErrorMessage(ERROR_ACCESS_DENIED) + "\n"},
      {"rasterdemo-bench", RASTER_BENCH_PROGRAM, false, 101,
       "rasterdemo-bench: run-time error 101: cannot write standard output: " +
           platform::SystemErrorMessage(ERROR_NO_DATA) + "\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
    ProcessOptions options = HeadlessRun(dir.path(), "\n");
    options.unreadable_input = c.unreadable_input;
    options.output_reader_gone = !c.unreadable_input;
    const ProcessResult run = RunProcess(c.program, options);
    EXPECT_EQ(run.exit_code, c.code) << c.name;
    EXPECT_EQ(run.err, c.report) << c.name;
  }
}

#endif
