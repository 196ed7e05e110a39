// What a program that leaves out a call is told, instead of ending well with
// no window and no picture: the missing call is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

TEST(ForgottenCallsProcess, TheMissingCallIsNamed) {
  struct Case {
    const char* left_out;
    std::vector<std::pair<std::string, std::string>> env;
    int exit_code;
    std::string err;
    bool snapshot;
  };
  const std::vector<Case> cases = {
      {"window-call", {{"RASTER_DISPLAY", "window"}}, 1,
       // A program that never names itself (platform::SetProgramName) is "program".
       "program: RASTER_DISPLAY=window, but no window can be opened: no window backend: link the program with "
       "the window library (raster::window, pkg-config raster-window), or call services::EnableWindowDisplay() "
       "before InitGraph\n",
       false},
      {"graphics-mode", HeadlessEnvironment(), 101,
       "snapshot: none written: the program never set graphics mode (InitGraph)\n", false},
      {"graphics-mode", {{"RASTER_DISPLAY", "headless"}, {"RASTER_CAPTURE", "c.gif"}}, 101,
       "capture: none written: the program never set graphics mode (InitGraph)\n", false},
      // Without a snapshot asked for there is nothing to miss.
      {"graphics-mode", {{"RASTER_DISPLAY", "headless"}}, 0, "", false},
      // Headless, the window's call is not missed.
      {"window-call", HeadlessEnvironment(), 0, "", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> env = c.env;
    env.emplace_back("LEAVE_OUT", c.left_out);
    const ProcessResult run = RunProcess(RASTER_FORGETFUL_PROGRAM, {dir.path().string(), env, {"DISPLAY"}, ""});
    EXPECT_EQ(run.exit_code, c.exit_code) << "leaving out the " << c.left_out;
    EXPECT_EQ(run.err, c.err) << "leaving out the " << c.left_out;
    EXPECT_EQ(std::filesystem::exists("screen.png"), c.snapshot) << "leaving out the " << c.left_out;
  }
}

#if defined(RASTER_FORGETFUL_WINDOW_PROGRAM) && !defined(_WIN32)
// Linked with the window, a program that never calls EnableWindowDisplay has
// the window all the same: demanded where there is no display, it is the
// display that is missing, not the backend.
TEST(ForgottenCallsProcess, LinkingTheWindowIsEnoughForAWindow) {
  TempDir dir;
  const ProcessResult run =
      RunProcess(RASTER_FORGETFUL_WINDOW_PROGRAM,
                 {dir.path().string(), {{"RASTER_DISPLAY", "window"}, {"LEAVE_OUT", "window-call"}},
                  {"DISPLAY", "WAYLAND_DISPLAY"}, ""});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "program: RASTER_DISPLAY=window, but no window can be opened: no display: neither DISPLAY nor "
            "WAYLAND_DISPLAY is set\n");
}
#endif
