// Images' opacity and the channel modes: the mix rule checked for every
// opacity and every pair of channel values, worked cases of kAdd, kMultiply,
// an Alpha plane and the call's alpha, images whose Alpha makes them not
// valid, and random images with Alpha in every mode against the reference.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/span_fill.h"
#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using g::tImage;
using g::tPutMode;
using shapes_test::Call;

tImage Image(int32_t width, int32_t height, std::vector<g::tColor> pixels, std::vector<uint8_t> alpha = {}) {
  tImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels = std::move(pixels);
  image.Alpha = std::move(alpha);
  return image;
}

// A colour word of the three fields.
constexpr g::tColor Word(uint32_t r, uint32_t g6, uint32_t b) { return static_cast<g::tColor>(r << 11 | g6 << 5 | b); }

// Each test runs on every mixing loop there is: the portable one, and the
// wide one (AVX2 where the processor has it, WebAssembly SIMD in the browser
// build), which rows of 16 pixels or more take.
class OpacityTest : public shapes_test::ShapesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ShapesTest::SetUp();
    wide_ = g::detail::use_wide_spans;
    if (GetParam() && !wide_) GTEST_SKIP() << "no AVX2 here";
    g::detail::use_wide_spans = GetParam();
  }
  void TearDown() override { g::detail::use_wide_spans = wide_; }

 private:
  bool wide_ = false;
};
INSTANTIATE_TEST_SUITE_P(Loops, OpacityTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param_info) { return param_info.param ? "Wide" : "Portable"; });

// An image of 64 x 64 whose column i has every field i (red and blue i mod
// 32) over a frame whose row j has every field j: every pair of channel
// values, put at each of the 256 opacities and compared with the rule worked
// in plain division by the reference, which MixColor must match too.
TEST_P(OpacityTest, EveryOpacityMixesEveryPairOfChannelValuesByTheRule) {
  tImage image = Image(64, 64, std::vector<g::tColor>(64 * 64));
  for (uint32_t j = 0; j < 64; ++j)
    for (uint32_t i = 0; i < 64; ++i) image.Pixels[j * 64 + i] = Word(i % 32, i, 31 - i % 32);
  size_t wrong = 0, wrong_mix_color = 0;
  for (int32_t a = 0; a < 256; ++a) {
    for (uint32_t j = 0; j < 64; ++j)
      for (uint32_t i = 0; i < 64; ++i) g::Buf[j][i] = Word(j % 32, j, 31 - j % 32);
    const g::tBuf before = g::Buf;
    g::DrawPutImage(0, 0, image, tPutMode::kCopy, a);
    for (size_t j = 0; j < 64; ++j)
      for (size_t i = 0; i < 64; ++i) {
        const g::tColor expected = reference::Graphics::Mix(before[j][i], image.Pixels[j * 64 + i], a);
        wrong += g::Buf[j][i] != expected ? 1u : 0u;
        wrong_mix_color += g::MixColor(before[j][i], image.Pixels[j * 64 + i], a) != expected ? 1u : 0u;
      }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(wrong_mix_color, 0u);
}

// The same image and frame put in the channel modes, opaque and mixed: every
// pair of field values added and multiplied as the reference works them in
// plain division.
TEST_P(OpacityTest, ChannelModesCombineEveryPairOfChannelValuesByTheRule) {
  tImage image = Image(64, 64, std::vector<g::tColor>(64 * 64));
  for (uint32_t j = 0; j < 64; ++j)
    for (uint32_t i = 0; i < 64; ++i) image.Pixels[j * 64 + i] = Word(i % 32, i, 31 - i % 32);
  for (const tPutMode mode : {tPutMode::kAdd, tPutMode::kMultiply})
    for (const int32_t a : {255, 128}) {
      for (uint32_t j = 0; j < 64; ++j)
        for (uint32_t i = 0; i < 64; ++i) g::Buf[j][i] = Word(j % 32, j, 31 - j % 32);
      const g::tBuf before = g::Buf;
      g::DrawPutImage(0, 0, image, mode, a);
      size_t wrong = 0;
      for (size_t j = 0; j < 64; ++j)
        for (size_t i = 0; i < 64; ++i) {
          g::tColor r = 0;
          ASSERT_TRUE(reference::Graphics::Combine(mode, before[j][i], image.Pixels[j * 64 + i], r));
          wrong += g::Buf[j][i] != reference::Graphics::Mix(before[j][i], r, a) ? 1u : 0u;
        }
      EXPECT_EQ(wrong, 0u) << "mode " << static_cast<int>(mode) << ", alpha " << a;
    }
}

TEST_P(OpacityTest, WorkedCasesOfTheChannelModesAndOfOpacity) {
  struct Case {
    const char* name;
    tImage image;
    tPutMode mode;
    int32_t alpha;
    g::tColor under;
    std::vector<g::tColor> expected;  // the row of pixels put at (0, 0)
  };
  const g::tColor grey = Word(16, 32, 16);
  const std::vector<Case> cases = {
      {"add saturates each field", Image(3, 1, {Word(20, 40, 1), Word(1, 1, 1), 0xFFFF}), tPutMode::kAdd, 255,
       Word(16, 32, 30), {Word(31, 63, 31), Word(17, 33, 31), 0xFFFF}},
      {"multiply: white keeps, black clears, grey halves with rounding",
       Image(3, 1, {0xFFFF, 0x0000, grey}), tPutMode::kMultiply, 255, Word(31, 63, 3),
       // 31 * 16 / 31 = 16, 63 * 32 / 63 = 32, 3 * 16 / 31 = 1.548 -> 2
       {Word(31, 63, 3), 0x0000, Word(16, 32, 2)}},
      {"the Alpha plane: 0 leaves, 255 puts, 128 mixes", Image(3, 1, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 255, 128}),
       tPutMode::kCopy, 255, 0x0000, {0x0000, 0xFFFF, 0x8410}},
      {"the call's alpha times the plane, rounded: 255 * 128 / 255 = 128, 128 * 128 / 255 = 64.25 -> 64",
       Image(2, 1, {0xFFFF, 0xFFFF}, {255, 128}), tPutMode::kCopy, 128, 0x0000,
       {g::MixColor(0, 0xFFFF, 128), g::MixColor(0, 0xFFFF, 64)}},
      {"the call's alpha alone, on an image without Alpha", Image(1, 1, {0xFFFF}), tPutMode::kCopy, 64, 0x0000,
       {g::MixColor(0, 0xFFFF, 64)}},
      {"alpha above 255 is 255", Image(1, 1, {0xABCD}), tPutMode::kCopy, 100000, 0x0000, {0xABCD}},
      {"alpha below 0 is 0", Image(1, 1, {0xABCD}), tPutMode::kCopy, -1, 0x1234, {0x1234}},
      {"the transparent colour stays skipped when mixed", Image(2, 1, {0xF81F, 0xFFFF}, {255, 255}),
       tPutMode::kTransparent, 200, 0x0000, {0x0000, g::MixColor(0, 0xFFFF, 200)}},
      {"xor then mixed", Image(1, 1, {0xFFFF}, {128}), tPutMode::kXor, 255, 0x0000, {0x8410}},
      {"add then mixed", Image(1, 1, {Word(31, 0, 0)}, {255}), tPutMode::kAdd, 128, Word(0, 63, 0),
       {g::MixColor(Word(0, 63, 0), Word(31, 63, 0), 128)}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < 4; ++i) g::Buf[0][i] = c.under;
    g::DrawPutImage(0, 0, c.image, c.mode, c.alpha);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(reference::Hex(g::Buf[0][i]), reference::Hex(c.expected[i])) << c.name << ", pixel " << i;
    EXPECT_EQ(g::Buf[0][c.expected.size()], c.under) << c.name << ": the pixel past the image";
  }
}

TEST_P(OpacityTest, AnAlphaPlaneShorterThanThePixelsMakesTheImageNotValid) {
  const g::tBuf before = g::Buf;
  const tImage short_plane = Image(2, 2, std::vector<g::tColor>(4, 0xFFFF), {255, 255, 255});
  EXPECT_FALSE(short_plane.Valid());
  for (const int32_t alpha : {255, 100}) {
    g::DrawPutImage(0, 0, short_plane, tPutMode::kCopy, alpha);
    g::PutImage(0, 0, short_plane, tPutMode::kAdd, alpha);
  }
  EXPECT_TRUE(reference::SameFrame(g::Buf, before));
  // Alpha values past Width * Height are ignored, and taking an image
  // empties its plane.
  tImage longer = Image(1, 1, {0xFFFF}, {255, 0, 0});
  EXPECT_TRUE(longer.Valid());
  g::DrawPutImage(0, 0, longer, tPutMode::kCopy);
  EXPECT_EQ(g::Buf[0][0], 0xFFFF);
  g::DrawGetImage(0, 0, 3, 3, longer);
  EXPECT_TRUE(longer.Alpha.empty());
  EXPECT_TRUE(longer.Valid());
}

// Random images with and without Alpha, at random places and viewports, in
// every mode and some outside the list, at random alphas.
TEST_P(OpacityTest, RandomImagesWithAlphaAgreeWithTheReference) {
  std::mt19937 random(28);
  const auto coordinate = [&random] { return static_cast<int32_t>(random() % 900) - 130; };
  for (int k = 0; k < 300; ++k) {
    const auto width = static_cast<int32_t>(random() % 700), height = static_cast<int32_t>(random() % 40);
    tImage image = Image(width, height, std::vector<g::tColor>(static_cast<size_t>(width * height)));
    image.Transparent = static_cast<g::tColor>(random());
    for (g::tColor& p : image.Pixels) p = random() % 4 == 0 ? image.Transparent : static_cast<g::tColor>(random());
    if (k % 3 != 0) {
      image.Alpha.resize(image.Pixels.size());
      for (uint8_t& a : image.Alpha) a = static_cast<uint8_t>(random() % 3 == 0 ? 255 * (random() % 2) : random());
    }
    const auto mode = static_cast<tPutMode>(random() % 9);
    const int32_t alpha = k % 4 == 0 ? 255 : static_cast<int32_t>(random() % 300) - 20;
    if (k % 2 == 0) g::SetViewport(coordinate(), coordinate(), coordinate(), coordinate());
    const int32_t x = coordinate(), y = coordinate();
    Reference().PutImage(x, y, image, mode, alpha);
    g::PutImage(x, y, image, mode, alpha);
    ASSERT_TRUE(AsReference()) << Call("SetViewport", g::XLeft, g::YTop, g::XRight, g::YBottom) << " "
                               << Call("PutImage", x, y) << " of " << width << " x " << height << ", mode "
                               << static_cast<int>(mode) << ", alpha " << alpha << ", plane "
                               << !image.Alpha.empty();
  }
}

}  // namespace
