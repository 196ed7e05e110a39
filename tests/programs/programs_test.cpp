// The stripe programs run as processes, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_programs.h"
#include "font_report.h"
#include "png_reader.h"
#include "child_process.h"
#include "system_messages.h"
#include "temp_dir.h"

namespace {

// Runs the stripe programs as child processes in temporary folders and checks their exit codes,
// output, error text and snapshots. The cases are a normal run, a run without the font, a run of
// an installed copy, and a demanded window with no display. Headless() takes the current folder at
// the moment of the call, so a test makes its TempDir first; the relative names font.ftb,
// screen.png and elsewhere depend on the same order.
ProcessOptions Headless(const std::string& input) { return HeadlessRun(std::filesystem::current_path(), input); }

}  // namespace

TEST(StripePrograms, ShowTheirStripesAndEndAfterOneLineOrTheEndOfInput) {
  for (const DemoProgram& program : kStripePrograms) {
    // End of input at once, a bare newline, a CR LF ending and a CR in the middle of the text must
    // all end the program in the same way.
    for (const std::string input : {"", "\n", "typed text\r\n", "abc\rmore lines\n"}) {
      TempDir dir;
      std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
      const ProcessResult run = RunProcess(program.path, Headless(input));
      EXPECT_EQ(run.exit_code, 0) << program.name << " " << run.err;
      EXPECT_EQ(run.out, "") << program.name;
      EXPECT_EQ(run.err, "") << program.name;
      RgbImage screen;
      ASSERT_TRUE(ReadRgbPng("screen.png", screen)) << program.name;
      ASSERT_EQ(screen.width, 640u);
      ASSERT_EQ(screen.height, 480u);
      // Wrong pixels are counted and reported once, so a bad picture does not print up to 307200
      // failures.
      size_t wrong = 0;
      for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
          // Stripes are one pixel wide: the rows program changes colour with y, the other with x.
          // Even counters are coloured and odd ones white, so (0, 0) is coloured and (639, 479)
          // white in both.
          const uint32_t counter = program.rows ? y : x;
          const uint32_t expected = counter % 2 == 1 ? kStripeWhite : (program.rows ? kStripeGreen : kStripeBlue);
          wrong += (screen.At(x, y) != expected) ? 1u : 0u;
        }
      EXPECT_EQ(wrong, 0u) << program.name;
      EXPECT_EQ(screen.At(0, 0), program.rows ? kStripeGreen : kStripeBlue);
      EXPECT_EQ(screen.At(639, 479), kStripeWhite);
      // Only the snapshot and the font are left in the folder.
      size_t files = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++files;
      EXPECT_EQ(files, 2u);
    }
  }
}

TEST(StripePrograms, StopInTextModeWithErrorTwoWithoutTheFont) {
  for (const DemoProgram& program : kStripePrograms) {
    TempDir dir;
    const ProcessResult run = RunProcess(program.path, Headless("\n"));
    EXPECT_EQ(run.exit_code, 2) << program.name;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(program.name) + ": run-time error 2: cannot open font.ftb: " + NoSuchFileText() +
                           FontReportNote(dir.path()) + "\n");
    EXPECT_FALSE(std::filesystem::exists("screen.png")) << "no graphics mode was set";
  }
}

// An installed program (in bin/, with share/raster/font.ftb beside it) run
// where there is no font names that copy, wherever the package went.
TEST(StripePrograms, NameTheFontOfThePackageTheyAreInstalledIn) {
  TempDir dir;
  const std::filesystem::path package = dir.path() / "package";
  std::filesystem::create_directories(package / "bin");
  std::filesystem::create_directories(package / "share" / "raster");
  std::filesystem::create_directory("elsewhere");
  std::filesystem::copy_file(RASTER_FONT_FILE, package / "share" / "raster" / "font.ftb");
  // Taken after the copy, because canonical() throws if the file does not exist. It also resolves
  // symbolic links, and make_preferred() gives the separators of the platform, so the text can
  // match the program's message.
  const std::filesystem::path installed_font =
      std::filesystem::canonical(package / "share" / "raster" / "font.ftb").make_preferred();
  for (const DemoProgram& program : kStripePrograms) {
    const std::filesystem::path copy = package / "bin" / std::filesystem::path(program.path).filename();
    std::filesystem::copy_file(program.path, copy);
    ProcessOptions options = Headless("\n");
    // The program's own file is in package/bin, but it runs in a folder without a font, so the
    // installed copy can only be found from where the program lies.
    options.directory = (dir.path() / "elsewhere").string();
    const ProcessResult run = RunProcess(copy.string(), options);
    EXPECT_EQ(run.exit_code, 2) << program.name;
    EXPECT_EQ(run.err, std::string(program.name) + ": run-time error 2: cannot open font.ftb: " + NoSuchFileText() +
                           FontReportNote(dir.path() / "elsewhere", installed_font.string()) + "\n");
  }
}

TEST(StripePrograms, ADemandedWindowWithoutADisplayIsAClearError) {
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  ProcessOptions options = Headless("\n");
  // Assigned, not appended: this replaces the environment entries Headless() prepared. Both
  // display names are removed as well, or a desktop session of the person running the tests could
  // supply a window.
  options.env = {{"RASTER_DISPLAY", "window"}};
  options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  const ProcessResult run = RunProcess(kColumnsProgram.path, options);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.err.find("RASTER_DISPLAY=window, but no window can be opened"), std::string::npos) << run.err;
}
