// DecodePng, which keeps a file's alpha as the image's Alpha and reports bad
// bytes without a stop, and SavePng of an image with Alpha, which DecodePng
// gives back value for value.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "file_bytes.h"
#include "png_reader.h"
#include "png_samples.h"
#include "temp_dir.h"

namespace {

namespace g = graphics;
using g::tImage;
using g::tImageError;

// Exercises the two image calls that carry one alpha value for each pixel. The tests write a PNG
// under a bare name in the folder that dir_ holds, and FileBytes hands its contents to DecodePng,
// which works on bytes in memory and takes no file name. GoogleTest makes a new fixture object for
// each test, so no test finds another's files. A failed decode must leave the caller's pixels and
// alpha as they were, and a successful one must leave Transparent alone.
class PngAlpha : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(PngAlpha, DecodePngKeepsEachKindOfAlphaAndMakesNoColourTransparent) {
  struct Case {
    const char* name;
    PngSamples png;
    std::vector<g::tColor> pixels;
    std::vector<uint8_t> alpha;
  };
  // The 16-bit alphas are divided by 65535 / 255 = 257 and rounded: 7FFFh gives 127.498, so 127,
  // and 8000h gives 127.502, so 128. Palette samples are indices: sample 1 takes the blue entry
  // with alpha 7, sample 0 the red one with 200.
  const std::vector<Case> cases = {
      {"RGBA", {3, 1, 6, 8, false, {10, 20, 30, 127, 255, 0, 255, 128, 1, 2, 3, 0}, {}, {}, {}},
       {g::NearestColor(10, 20, 30), g::kDefaultTransparent, g::NearestColor(1, 2, 3)}, {127, 128, 0}},
      {"RGB, opaque", {2, 1, 2, 8, false, {255, 255, 255, 0, 0, 0}, {}, {}, {}}, {0xFFFF, 0x0000}, {255, 255}},
      {"16-bit grey and alpha, scaled", {2, 1, 4, 16, false, {0xFFFF, 0x7FFF, 0x0000, 0x8000}, {}, {}, {}},
       {0xFFFF, 0x0000}, {127, 128}},
      {"palette with alpha", {2, 1, 3, 8, false, {1, 0}, {255, 0, 0, 0, 0, 255}, {200, 7}, {}}, {0x001F, 0xF800},
       {7, 200}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePngSamples("kind.png", c.png)) << c.name;
    tImage image;
    // A value unlike the default shows whether decoding overwrites the field.
    image.Transparent = 0x1234;
    ASSERT_EQ(g::DecodePng(FileBytes("kind.png"), image), tImageError::kNone) << c.name;
    EXPECT_EQ(image.Width, static_cast<int32_t>(c.png.width)) << c.name;
    EXPECT_EQ(image.Height, 1) << c.name;
    EXPECT_EQ(image.Pixels, c.pixels) << c.name;
    EXPECT_EQ(image.Alpha, c.alpha) << c.name;
    EXPECT_EQ(image.Transparent, 0x1234) << c.name;
    EXPECT_TRUE(image.Valid()) << c.name;
  }
}

TEST_F(PngAlpha, BytesThatAreNotAWholePngAreReportedAndTheImageKept) {
  ASSERT_TRUE(WritePngSamples("good.png", {4, 4, 6, 8, false, std::vector<uint16_t>(4 * 4 * 4, 99), {}, {}, {}}));
  const std::vector<uint8_t> good = FileBytes("good.png");
  tImage image;
  image.Width = 1;
  image.Height = 1;
  image.Pixels = {0xABCD};
  image.Alpha = {9};
  const tImage before = image;
  // Cutting 20 bytes takes the 12 of IEND and 8 of the chunk before it. A run of 89h agrees with
  // the PNG signature in its first byte only.
  for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(good.begin(), good.end() - 20),
                            std::vector<uint8_t>(100, 0x89)}) {
    EXPECT_EQ(g::DecodePng(bytes, image), tImageError::kNotPng) << bytes.size() << " bytes";
    EXPECT_EQ(image.Pixels, before.Pixels);
    EXPECT_EQ(image.Alpha, before.Alpha);
  }
}

TEST_F(PngAlpha, WhatSavePngWritesOfAnImageWithAlphaDecodePngGivesBack) {
  std::mt19937 random(28);
  for (const auto& [width, height] : {std::pair{1, 1}, {5, 3}, {640, 480}}) {
    tImage image;
    image.Width = width;
    image.Height = height;
    for (int32_t k = 0; k < width * height; ++k) {
      image.Pixels.push_back(static_cast<g::tColor>(random()));
      image.Alpha.push_back(static_cast<uint8_t>(random()));
    }
    // The transparent colour does not make a pixel clear when there is Alpha.
    image.Pixels[0] = image.Transparent;
    // In an image without Alpha this pixel would be written with alpha 0. As 200 is neither 0 nor
    // 255, rgba[3] shows that the stored value was used.
    image.Alpha[0] = 200;
    ASSERT_EQ(g::SavePng("round.png", image), tImageError::kNone);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadRgbaPng("round.png", rgba));
    EXPECT_EQ(rgba[3], 200);
    tImage loaded;
    ASSERT_EQ(g::DecodePng(FileBytes("round.png"), loaded), tImageError::kNone);
    EXPECT_EQ(loaded.Pixels, image.Pixels) << width << " x " << height;
    EXPECT_EQ(loaded.Alpha, image.Alpha) << width << " x " << height;
  }
}

}  // namespace
