// NearestColor: each 8-bit channel goes to the nearest value of its 5- or
// 6-bit field, found here by trying every value of the field, and the fields
// land where the 5:6:5 word keeps them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <raster/core.h>

namespace {

namespace g = graphics;

// The value of a field of `levels` steps whose level is nearest to c, by
// comparing |v * 255 / (levels - 1) - c| over all v, in integers.
uint32_t NearestLevel(int32_t c, int32_t levels) {
  uint32_t best = 0;
  int64_t best_distance = INT64_MAX;
  for (int32_t v = 0; v < levels; ++v) {
    const int64_t distance = std::abs(int64_t{v} * 255 - int64_t{c} * (levels - 1));
    EXPECT_NE(distance, best_distance) << "a tie at channel " << c;
    if (distance < best_distance) {
      best = static_cast<uint32_t>(v);
      best_distance = distance;
    }
  }
  return best;
}

TEST(NearestColor, EachChannelTakesTheNearestLevelOfItsField) {
  for (int32_t c = 0; c <= 255; ++c) {
    EXPECT_EQ(g::NearestColor(c, 0, 0), NearestLevel(c, 32) << 11) << "red " << c;
    EXPECT_EQ(g::NearestColor(0, c, 0), NearestLevel(c, 64) << 5) << "green " << c;
    EXPECT_EQ(g::NearestColor(0, 0, c), NearestLevel(c, 32)) << "blue " << c;
  }
}

TEST(NearestColor, ChannelsAreIndependentAndOutOfRangeValuesTakeTheNearestEnd) {
  EXPECT_EQ(g::NearestColor(200, 100, 50), g::NearestColor(200, 0, 0) | g::NearestColor(0, 100, 0) |
                                               g::NearestColor(0, 0, 50));
  EXPECT_EQ(g::NearestColor(INT32_MIN, -1, 256), g::NearestColor(0, 0, 255));
  EXPECT_EQ(g::NearestColor(INT32_MAX, 1000, -1000), g::NearestColor(255, 255, 0));
  // True white, which PackColor cannot give.
  EXPECT_EQ(g::NearestColor(255, 255, 255), 0xFFFF);
  EXPECT_EQ(g::PackColor(31, 31, 31), 0xFFDF);
}

}  // namespace
