// PNG snapshots: channel widening, and files that appear whole or not at all.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "display/snapshot.h"
#include "png_reader.h"
#include "temp_dir.h"

TEST(Snapshot, WidensEachChannelByBitReplication) {
  TempDir dir;
  static std::array<uint16_t, graphics::kScreenPixels> pixels{};
  // Each pair is a 5-6-5 pixel and its 24-bit colour; the top bits of a channel are repeated in
  // its empty low bits. For 0x8410, red and blue 10000 become 10000100 (0x84) and green 100000
  // becomes 10000010 (0x82), giving 0x848284.
  const std::array<std::pair<uint16_t, uint32_t>, 6> colours = {{{0x0000, 0x000000},
                                                                 {0xFFFF, 0xFFFFFF},
                                                                 {0xFFDF, 0xFFFBFF},
                                                                 {0x0800, 0x080000},
                                                                 {0x0020, 0x000400},
                                                                 {0x8410, 0x848284}}};
  for (size_t k = 0; k < colours.size(); ++k) pixels[k] = colours[k].first;
  // Pure blue in the last pixel shows that the picture reaches its final row and column; the
  // pixels between stay zero.
  pixels[graphics::kScreenPixels - 1] = 0x001F;
  std::string error;
  ASSERT_TRUE(display::WritePng("out.png", std::as_bytes(std::span(pixels)), error)) << error;
  RgbImage image;
  ASSERT_TRUE(ReadRgbPng("out.png", image));
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 480u);
  for (uint32_t k = 0; k < colours.size(); ++k) EXPECT_EQ(image.At(k, 0), colours[k].second) << k;
  EXPECT_EQ(image.At(639, 479), 0x0000FFu);
  size_t files = 0;
  // The iterator skips "." and "..", so the one entry is out.png.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

TEST(Snapshot, AFailedWriteLeavesNothingAndSaysWhy) {
  TempDir dir;
  static std::array<uint16_t, graphics::kScreenPixels> pixels{};
  std::string error;
  EXPECT_FALSE(display::WritePng("missing-folder/out.png", std::as_bytes(std::span(pixels)), error));
  EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
  // An existing folder makes the second write fail at the destination itself, not for lack of a
  // parent folder.
  std::filesystem::create_directory("taken");
  EXPECT_FALSE(display::WritePng("taken", std::as_bytes(std::span(pixels)), error))
      << "a folder cannot be replaced by the picture";
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++files;
  // The one entry is the folder "taken", so neither failed write added anything beside it.
  EXPECT_EQ(files, 1u);
}
