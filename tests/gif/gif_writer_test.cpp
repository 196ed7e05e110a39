// The GIF writer, decoded again by giflib's decoder: every image's place,
// colour table, pixels and delay come back as written, through tables wide
// and narrow (1 bit to 8), images large enough to fill the LZW string table
// many times, and runs long enough to reach the longest codes. The runner
// is built once for each writer the build can have (giflib's, the LZW
// encoder of its own).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/gif_writer.h"
#include "gif/gif_decode.h"

namespace {

using display::GifImage;
using display::GifWriter;

GifImage image_of(int left, int top, int width, int height, size_t colours, int delay, uint32_t seed, bool runs) {
  GifImage image{left, top, width, height, {}, {}, delay};
  std::mt19937 random(seed);
  for (size_t c = 0; c < colours; ++c) image.colours.push_back(random() & 0xFFFFFF);
  uint8_t value = 0;
  for (int i = 0; i < width * height; ++i) {
    // Runs: long stretches of one index (the longest strings); else noise.
    if (!runs || random() % 97 == 0) value = static_cast<uint8_t>(random() % colours);
    image.indices.push_back(value);
  }
  return image;
}

TEST(GifWriter, ImagesComeBackAsWritten) {
  const std::vector<GifImage> written = {
      image_of(0, 0, 640, 480, 256, 2, 1, false),  // noise: the string table fills and clears many times
      image_of(10, 20, 100, 50, 2, 0, 2, false),   // a 1-bit table
      image_of(0, 0, 1, 1, 1, 65535, 3, false),    // one pixel of one colour, the longest delay
      image_of(5, 7, 300, 200, 3, 17, 4, true),    // a 2-bit table padded from 3 colours, long runs
      image_of(0, 0, 640, 480, 5, 1, 5, true),     // a 3-bit table, runs across the whole screen
      image_of(600, 470, 40, 10, 129, 100, 6, false),  // 8 bits for 129 colours
  };
  GifWriter writer(640, 480);
  std::string error;
  for (const GifImage& image : written) ASSERT_TRUE(writer.Add(image, error)) << error;
  const std::vector<uint8_t> bytes = writer.Finish(error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), 0x3B) << "the trailer";
  int width = 0, height = 0;
  const std::vector<GifImage> read = gif_test::Decode(bytes, width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const GifImage& w = written[i];
    const GifImage& r = read[i];
    EXPECT_EQ(r.left, w.left) << i;
    EXPECT_EQ(r.top, w.top) << i;
    EXPECT_EQ(r.width, w.width) << i;
    EXPECT_EQ(r.height, w.height) << i;
    EXPECT_EQ(r.delay, w.delay) << i;
    ASSERT_EQ(r.colours.size(), size_t{1} << display::GifTableBits(w.colours.size())) << i;
    for (size_t c = 0; c < r.colours.size(); ++c)
      EXPECT_EQ(r.colours[c], c < w.colours.size() ? w.colours[c] : 0u) << i << " colour " << c;
    EXPECT_TRUE(r.indices == w.indices) << "image " << i << ": the pixels differ";
  }
}

TEST(GifWriter, TableBitsArePowersOfTwoOfAtLeastTwoEntries) {
  const std::pair<size_t, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {128, 7}, {129, 8}, {256, 8}};
  for (const auto& [count, bits] : cases) EXPECT_EQ(display::GifTableBits(count), bits) << count;
}

}  // namespace
