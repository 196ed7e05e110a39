// SavePng on Windows, where rename cannot replace a file: the image takes an
// existing file's place whole with no temporary file left, and what the
// snapshot's rules refuse there (file_fixtures.h: a read-only file, a file
// with more names than one, a folder) stops the program with run-time error 5
// and is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <raster/graphics.h>
#include "file_fixtures.h"
#include "saved_image.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

void save(const std::string& name) { static_cast<void>(graphics::SavePng(name, SavedImage())); }

}  // namespace

TEST(SavePngOnWindows, ReplacesAnExistingFileWhole) {
  TempDir dir;
  std::ofstream("shot.png", std::ios::binary) << "an older picture";
  for (int round = 0; round < 2; ++round) {
    save("shot.png");
    graphics::tImage image;
    ASSERT_EQ(graphics::LoadPng("shot.png", image), graphics::tImageError::kNone) << "round " << round;
    EXPECT_EQ(image.Pixels, SavedImage().Pixels) << "round " << round;
    EXPECT_EQ(EntryCount("."), 1u) << "round " << round << ": no temporary file stays behind";
  }
}

TEST(SavePngOnWindowsDeathTest, WhatMayNotBeReplacedStopsTheProgramWithError5AndIsKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const RefusedTarget& c : RefusedTargetsOnWindows()) {
    TempDir dir;
    c.prepare();
    EXPECT_EXIT(save(c.name), ::testing::ExitedWithCode(5),
                std::string("run-time error 5: cannot create ") + c.name + ": " + c.because)
        << c.name;
    if (fs::is_regular_file(c.name)) {
      EXPECT_EQ(FileContents(c.name), "kept") << c.name;
    }
    EXPECT_EQ(EntryCount("."), c.entries) << c.name << ": no temporary file stays behind";
    fs::permissions(c.name, fs::perms::owner_write, fs::perm_options::add);
  }
}
