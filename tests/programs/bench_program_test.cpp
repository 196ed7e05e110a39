// rasterdemo-bench run as a process, headless, with its measurements cut
// short by the test setting RASTER_BENCH_PASS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "picture_check.h"
#include "png_reader.h"
#include "child_process.h"
#include "reference/text.h"
#include "temp_dir.h"

namespace {

// Runs the benchmark program once in a scratch folder and checks its exit code, its printed report
// and the picture it leaves in screen.png. The report is split into lines and matched by pattern,
// since times and speeds change from run to run. The picture has to be exact: it is compared with
// a frame painted here from the font's own bytes. The TempDir must exist before the relative names
// font.ftb and screen.png are used.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> FontBytes() {
  std::ifstream file(RASTER_FONT_FILE, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

TEST(BenchProgram, ReportsTestingThenEveryWorkloadAndEndsInTextMode) {
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  ProcessOptions options = HeadlessRun(dir.path(), "");
  options.env.emplace_back("RASTER_BENCH_PASS", "1");
  const ProcessResult run = RunProcess(RASTER_BENCH_PROGRAM, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::vector<std::string> lines = Lines(run.out);
  // One line of time, one of overall FPS and nine workloads make 11. The test stops here on
  // another count, because lines[0] to lines[10] are indexed below.
  ASSERT_EQ(lines.size(), 11u) << run.out;
  std::smatch seconds;
  ASSERT_TRUE(std::regex_match(lines[0], seconds, std::regex("Program worked ([0-9]+)\\.([0-9]{2}) seconds")))
      << lines[0];
  // Compared in whole hundredths: "2.05" gives 2 * 100 + 5 = 205.
  EXPECT_GE(std::stoi(seconds[1]) * 100 + std::stoi(seconds[2]), 200) << "Testing's last pass lasts 2.00 s or more";
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("FPS=[0-9]+"))) << lines[1];
  const char* names[] = {"TestClearScreen", "TestOutputToScreen", "TestClearDevice", "TestDrawHLine",
                         "TestDrawVLine",   "TestDrawLine",       "TestDrawPutPixel", "TestPutChar",
                         "TestWriteS"};
  for (size_t i = 0; i < std::size(names); ++i)
    EXPECT_TRUE(std::regex_match(lines[2 + i], std::regex(std::string(names[i]) + " FPS=[0-9]+"))) << lines[2 + i];
  // Lines() gives the same result with or without a final newline, so this looks at the raw
  // output.
  EXPECT_EQ(run.out.back(), '\n');

  // The last frame presented, by TestOutputToScreen, is Testing's text: every
  // row the digits 1 to 0 eight times, yellow on black.
  RgbImage screen;
  ASSERT_TRUE(ReadRgbPng("screen.png", screen));
  const std::vector<uint8_t> font = FontBytes();
  // Glyphs are read by offset below; a font file that could not be opened gives an empty vector
  // and stops here.
  ASSERT_EQ(font.size(), 4096u);
  const auto expected = std::make_unique<graphics::tBuf>();
  for (int32_t row = 0; row < graphics::kTextRows; ++row)
    for (int32_t column = 0; column < graphics::kTextColumns; ++column) {
      // Column 0 gives 1, column 8 gives 9, column 9 gives 0, and column 10 starts again at 1.
      const size_t digit = '0' + static_cast<size_t>((column % 10 + 1) % 10);
      reference::PaintCell(*expected, graphics::kCellWidth * column, graphics::kCellHeight * row,
                           reference::Glyph(font.data() + 16 * digit, 16), graphics::PackColor(31, 31, 0), 0x0000);
    }
  EXPECT_TRUE(PictureIs(screen, AsRgb(*expected), "bench-program",
                        "the expected picture is Testing's text as this test paints it "
                        "(tests/bench_program_test.cpp); change it there"));
}
