// A record of the paint example drawn in a window (under Xvfb, by xdotool),
// replayed headless: the picture is the one the window showed, pixel for
// pixel, on every system the suite runs on (here, under wine, and the
// browser build's under node in tests/browser/replay_test.sh); and a copy of
// the record with one read changed stops the replay where it differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "picture_check.h"
#include "png_reader.h"
#include "temp_dir.h"

#if defined(RASTER_PAINT_PROGRAM)

namespace {

const std::string kRecord = RASTER_PROGRAMS_TEST_DIR "/paint_window_record.txt";

ProcessOptions replay_of(const TempDir& dir, const std::string& record) {
  ProcessOptions options = HeadlessRun(dir.path(), "");
  options.env.emplace_back("RASTER_REPLAY", record);
  options.env.emplace_back("RASTER_AUDIO", "none");
  options.unset = {"RASTER_RECORD", "RASTER_REPLAY_SPEED"};
  return options;
}

TEST(PaintReplay, ARecordMadeInAWindowReplaysHeadlessToThePictureTheWindowShowed) {
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  const ProcessResult run = RunProcess(RASTER_PAINT_PROGRAM, replay_of(dir, kRecord));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  RgbImage replayed;
  RgbImage recorded;
  ASSERT_TRUE(ReadRgbPng("screen.png", replayed));
  ASSERT_TRUE(ReadRgbPng(RASTER_PROGRAMS_TEST_DIR "/paint_window_record.png", recorded));
  EXPECT_TRUE(PictureIs(replayed, recorded, "paint-replay",
                        "record the window again as tests/window/record_replay_test.sh does and keep its record and "
                        "snapshot as tests/programs/paint_window_record.txt and .png"));
}

TEST(PaintReplay, AReadThatDiffersFromTheRecordStopsTheReplayAtItsLine) {
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  // The record with its first "events" answer turned into another kind of read.
  std::ifstream in(kRecord, std::ios::binary);
  std::ofstream out("changed.txt", std::ios::binary);
  std::string line;
  int number = 0;
  int changed = 0;
  while (std::getline(in, line)) {
    ++number;
    if (changed == 0 && line.ends_with(" events 1")) {
      line.replace(line.size() - 8, 8, "ready 0");
      changed = number;
    }
    out << line << '\n';
  }
  out.close();
  ASSERT_NE(changed, 0) << "the record has no events line";
  const ProcessResult run = RunProcess(RASTER_PAINT_PROGRAM, replay_of(dir, "changed.txt"));
  EXPECT_EQ(run.exit_code, 90) << run.err;
  const std::string said = "the replay of changed.txt diverged at line " + std::to_string(changed) +
                           ": the program asked for whether the display can deliver events (\"events\")";
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
}

}  // namespace

#endif  // RASTER_PAINT_PROGRAM
