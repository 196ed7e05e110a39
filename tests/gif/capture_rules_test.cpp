// The capture's rules, its GIF files read back by giflib: which pictures
// become images and with what delays (the rounding to centiseconds with the
// remainder carried, pictures replaced within a refresh, unchanged ones
// merged, delays past 16 bits), the changed rectangle, exact colour tables up
// to 256 colours and the fixed 6 x 7 x 6 table past them, and the errors.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "display/capture.h"
#include "gif/gif_decode.h"
#include "png/rgb565.h"
#include "temp_dir.h"

namespace {

using display::GifCapture;
using display::GifImage;
using Screen = std::vector<uint16_t>;
constexpr int kWidth = 640, kHeight = 480;

Screen filled(uint16_t colour) { return Screen(size_t{kWidth} * kHeight, colour); }

display::ScreenBytes bytes_of(const Screen& screen) {
  return display::ScreenBytes(reinterpret_cast<const std::byte*>(screen.data()), display::kScreenBytes);
}

struct Shown {
  const Screen* screen;
  int64_t refresh;
};

// The images of the capture of shown, ended at end.
std::vector<GifImage> capture(const std::vector<Shown>& shown, int64_t end) {
  TempDir dir;
  GifCapture gif("c.gif");
  for (const Shown& s : shown) gif.Frame(bytes_of(*s.screen), s.refresh);
  std::string error;
  EXPECT_TRUE(gif.Finish(end, error)) << error;
  std::ifstream file("c.gif", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  int width = 0, height = 0;
  std::vector<GifImage> images = gif_test::Decode(bytes, width, height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  return images;
}

std::vector<int> delays_of(const std::vector<GifImage>& images) {
  std::vector<int> delays;
  for (const GifImage& image : images) delays.push_back(image.delay);
  return delays;
}

std::array<int, 4> rect_of(const GifImage& image) { return {image.left, image.top, image.width, image.height}; }

TEST(CaptureRules, DelaysAreTheRoundedTimesDifferencesSoTheTotalIsExact) {
  const Screen a = filled(0x0000), b = filled(0xFFFF), c = filled(0x07E0);
  struct Case {
    const char* what;
    std::vector<Shown> shown;
    int64_t end;
    std::vector<int> delays;
  };
  const Case cases[] = {
      // Refreshes 0, 1, 2, 3, 10 are 0, 2 (1.67), 3 (3.33), 5, 17 (16.67) centiseconds.
      {"one refresh each", {{&a, 0}, {&b, 1}, {&a, 2}, {&b, 3}}, 10, {2, 1, 2, 12}},
      {"times count from the first picture", {{&a, 7}, {&b, 8}}, 9, {2, 1}},
      {"an unchanged picture lengthens the one on show", {{&a, 0}, {&a, 5}, {&b, 6}}, 7, {10, 2}},
      {"the last picture shows for one refresh at least", {{&a, 4}}, 2, {2}},
      {"a picture replaced within its refresh is dropped", {{&a, 0}, {&b, 1}, {&c, 1}}, 2, {2, 1}},
      // 42,000 refreshes are 70,000 centiseconds: 65,535 and the rest.
      {"a delay past 16 bits goes on in a further image", {{&a, 0}, {&b, 42000}}, 42001, {65535, 4465, 2}},
  };
  for (const Case& test : cases) {
    const std::vector<GifImage> images = capture(test.shown, test.end);
    EXPECT_EQ(delays_of(images), test.delays) << test.what;
  }
}

TEST(CaptureRules, EachImageStoresTheRectangleThatChanged) {
  const Screen red = filled(0xF800);
  Screen marked = red;
  marked[size_t{10} * kWidth + 20] = 0xFFFF;   // (20, 10)
  marked[size_t{30} * kWidth + 600] = 0x001F;  // (600, 30)
  Screen corner = marked;
  corner[size_t{kHeight - 1} * kWidth + kWidth - 1] = 0x07E0;
  const std::vector<GifImage> images =
      capture({{&red, 0}, {&marked, 1}, {&corner, 2}, {&marked, 3}, {&corner, 4}, {&marked, 4}}, 6);
  ASSERT_EQ(images.size(), 5u);
  EXPECT_EQ(rect_of(images[0]), (std::array<int, 4>{0, 0, kWidth, kHeight}));
  EXPECT_EQ(rect_of(images[1]), (std::array<int, 4>{20, 10, 581, 21}));
  EXPECT_EQ(rect_of(images[2]), (std::array<int, 4>{639, 479, 1, 1}));
  EXPECT_EQ(rect_of(images[3]), (std::array<int, 4>{639, 479, 1, 1}));
  // corner replaced by marked within refresh 4: nothing changed, so one
  // pixel drawn again carries the time.
  EXPECT_EQ(rect_of(images[4]), (std::array<int, 4>{0, 0, 1, 1}));
  EXPECT_EQ(images[4].colours[images[4].indices[0]], display::Rgb888(0xF800));
  // The marked picture's rectangle: red, white at its corner, blue at (580, 20).
  const GifImage& m = images[1];
  EXPECT_EQ(m.colours[m.indices[0]], 0xFFFFFFu);
  EXPECT_EQ(m.colours[m.indices[20 * 581 + 580]], 0x0000FFu);
  EXPECT_EQ(m.colours[m.indices[1]], 0xFF0000u);
}

// A rectangle of count different colours, the first of each row of 640.
Screen with_colours(int count) {
  Screen screen = filled(0);
  for (int i = 0; i < count; ++i) screen[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 97 + 1);
  return screen;
}

TEST(CaptureRules, UpTo256ColoursAreExactBeyondThatTheFixedTable) {
  for (const int count : {255, 256, 257, 1000}) {
    const Screen black = filled(0), screen = with_colours(count);
    const std::vector<GifImage> images = capture({{&black, 0}, {&screen, 1}}, 2);
    ASSERT_EQ(images.size(), 2u);
    const GifImage& image = images[1];
    ASSERT_EQ(rect_of(image), (std::array<int, 4>{0, 0, count <= 640 ? count : 640, (count + 639) / 640}));
    for (size_t i = 0; i < image.indices.size(); ++i) {
      const uint16_t pixel = screen[i];
      const uint32_t want = count <= 256 ? display::Rgb888(pixel) : display::ReducedTable()[display::ReducedIndex(pixel)];
      ASSERT_EQ(image.colours[image.indices[i]], want) << count << " colours, pixel " << i;
    }
    if (count > 256) {
      EXPECT_EQ(std::vector<uint32_t>(image.colours.begin(), image.colours.begin() + 252), display::ReducedTable());
    }
  }
}

// The fixed table against the rule written out: each channel to the nearest
// of its evenly spaced levels (6 for red and blue, 7 for green), halves up.
TEST(CaptureRules, TheFixedTableTakesTheNearestLevelOfEachChannel) {
  const std::vector<uint32_t>& table = display::ReducedTable();
  ASSERT_EQ(table.size(), 252u);
  EXPECT_EQ(table.front(), 0x000000u);
  EXPECT_EQ(table.back(), 0xFFFFFFu);
  EXPECT_EQ(table[1], 0x000033u);        // blue level 1 of 5: 51
  EXPECT_EQ(table[6], 0x002B00u);        // green level 1 of 6: 42.5, up to 43
  EXPECT_EQ(table[42], 0x330000u);       // red level 1 of 5
  const auto nearest = [](int value, int top, int levels) {
    int best = 0;
    for (int level = 1; level < levels; ++level) {
      // |value / top - level / (levels - 1)|, compared exactly; a tie goes up.
      const int here = std::abs(value * (levels - 1) - level * top);
      const int there = std::abs(value * (levels - 1) - best * top);
      if (here <= there) best = level;
    }
    return best;
  };
  for (int pixel = 0; pixel < 65536; ++pixel) {
    const int r = nearest(pixel >> 11, 31, 6), g = nearest((pixel >> 5) & 63, 63, 7), b = nearest(pixel & 31, 31, 6);
    ASSERT_EQ(display::ReducedIndex(static_cast<uint16_t>(pixel)), (r * 7 + g) * 6 + b) << std::hex << pixel;
  }
}

TEST(CaptureRules, ACaptureWithoutPicturesOrThatCannotBeWrittenFails) {
  TempDir dir;
  std::string error;
  GifCapture empty("e.gif");
  EXPECT_FALSE(empty.Finish(5, error));
  EXPECT_EQ(error, "none written to e.gif: the screen never showed graphics mode");
  EXPECT_FALSE(std::filesystem::exists("e.gif"));
  const Screen black = filled(0);
  GifCapture nowhere("no/such/folder.gif");
  nowhere.Frame(bytes_of(black), 0);
  EXPECT_FALSE(nowhere.Finish(1, error));
  EXPECT_EQ(error, "cannot write no/such/folder.gif: No such file or directory");
}

}  // namespace
