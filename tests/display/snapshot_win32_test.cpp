// Snapshots on Windows, where rename cannot replace a file: the picture
// takes an existing file's place whole, and what may not be replaced (a
// read-only file, a file with more names than one, a folder) is left as it
// was, with the reason said and no temporary file behind.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/snapshot.h"
#include "file_fixtures.h"
#include "png_reader.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::array<uint16_t, graphics::kScreenPixels>& test_picture() {
  static const auto pixels = [] {
    static std::array<uint16_t, graphics::kScreenPixels> p{};
    p.fill(0x07C0);
    p.back() = 0xFFDF;
    return &p;
  }();
  return *pixels;
}

bool write_picture(const std::string& path, std::string& error) {
  return display::WritePng(path, std::as_bytes(std::span(test_picture())), error);
}

}  // namespace

TEST(SnapshotOnWindows, ReplacesAnExistingFileWhole) {
  TempDir dir;
  std::ofstream("shot.png", std::ios::binary) << "an older picture";
  std::string error;
  ASSERT_TRUE(write_picture("shot.png", error)) << error;
  RgbImage image;
  ASSERT_TRUE(ReadRgbPng("shot.png", image));
  EXPECT_EQ(image.At(0, 0), 0x00FB00u);
  EXPECT_EQ(image.At(639, 479), 0xFFFBFFu);
  EXPECT_EQ(EntryCount("."), 1u) << "no temporary file stays behind";
  ASSERT_TRUE(write_picture("shot.png", error)) << "a second time over the first picture: " << error;
  EXPECT_EQ(EntryCount("."), 1u);
}

TEST(SnapshotOnWindows, RefusesWhatMayNotBeReplacedAndKeepsIt) {
  for (const RefusedTarget& c : RefusedTargetsOnWindows()) {
    TempDir dir;
    c.prepare();
    std::string error;
    EXPECT_FALSE(write_picture(c.name, error)) << c.name;
    EXPECT_EQ(error, std::string("cannot write ") + c.name + ": " + c.because);
    if (fs::is_regular_file(c.name)) {
      EXPECT_EQ(FileContents(c.name), "kept") << c.name;
    }
    EXPECT_EQ(EntryCount("."), c.entries) << c.name << ": no temporary file stays behind";
    fs::permissions(c.name, fs::perms::owner_write, fs::perm_options::add);
  }
}
