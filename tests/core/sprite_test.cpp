// Sprites: the eight flips and turns as pictures, the sampling rule of
// scaling, parts of an image, rotation by quarter turns and by any angle,
// arguments that draw nothing, and random sprites in every mode against the
// reference.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using g::tImage;
using g::tPutMode;
using g::tSprite;
using g::tTurn;
using Picture = std::vector<std::vector<g::tColor>>;  // rows of pixels

tImage ImageOf(const Picture& rows) {
  tImage image;
  image.Height = static_cast<int32_t>(rows.size());
  image.Width = static_cast<int32_t>(rows[0].size());
  for (const auto& row : rows) image.Pixels.insert(image.Pixels.end(), row.begin(), row.end());
  return image;
}

// The pixels of Buf in the rectangle of w x h from (x, y).
Picture Taken(int32_t x, int32_t y, size_t w, size_t h) {
  Picture rows(h, std::vector<g::tColor>(w));
  for (size_t j = 0; j < h; ++j)
    for (size_t i = 0; i < w; ++i) rows[j][i] = g::GetPixel(x + static_cast<int32_t>(i), y + static_cast<int32_t>(j));
  return rows;
}

std::string Text(const Picture& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const g::tColor p : row) text += std::to_string(p) + " ";
    text += "/ ";
  }
  return text;
}

using SpriteTest = shapes_test::ShapesTest;

TEST_F(SpriteTest, EachTurnDrawsItsPicture) {
  const tImage image = ImageOf({{1, 2, 3}, {4, 5, 6}});
  struct Case {
    tTurn turn;
    Picture expected;
  };
  const std::vector<Case> cases = {
      {tTurn::kNone, {{1, 2, 3}, {4, 5, 6}}},
      {tTurn::kFlipX, {{3, 2, 1}, {6, 5, 4}}},
      {tTurn::kFlipY, {{4, 5, 6}, {1, 2, 3}}},
      {tTurn::kTurn180, {{6, 5, 4}, {3, 2, 1}}},
      {tTurn::kTurnSwap, {{1, 4}, {2, 5}, {3, 6}}},
      {tTurn::kTurn90, {{4, 1}, {5, 2}, {6, 3}}},
      {tTurn::kTurn270, {{3, 6}, {2, 5}, {1, 4}}},
      {tTurn::kTurnSwapFlipped, {{6, 3}, {5, 2}, {4, 1}}},
  };
  for (const Case& c : cases) {
    reference::FillFrame(shapes_test::kUntouched);
    g::DrawPutSprite(10, 20, image, {.Turn = c.turn});
    const size_t w = c.expected[0].size(), h = c.expected.size();
    EXPECT_EQ(Text(Taken(10, 20, w, h)), Text(c.expected)) << "turn " << static_cast<int>(c.turn);
    EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), w * h) << "turn " << static_cast<int>(c.turn);
  }
}

TEST_F(SpriteTest, ScalingShowsThePixelUnderEachCentre) {
  struct Case {
    const char* name;
    Picture image;
    int32_t width, height;
    Picture expected;
  };
  const std::vector<Case> cases = {
      // Centres at 0.1, 0.3, 0.5, 0.7 and 0.9 of the width: 0.5 falls on the second pixel.
      {"2 to 5 across", {{1, 2}}, 5, 1, {{1, 1, 2, 2, 2}}},
      // Centres at 1.25 and 3.75 of 5 pixels.
      {"5 to 2 across", {{1, 2, 3, 4, 5}}, 2, 1, {{2, 4}}},
      {"twice", {{1, 2}, {3, 4}}, 4, 4, {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}},
      {"3 to 1 both ways", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 1, 1, {{5}}},
      {"width only", {{1, 2}, {3, 4}}, 3, 0, {{1, 2, 2}, {3, 4, 4}}},
  };
  for (const Case& c : cases) {
    reference::FillFrame(shapes_test::kUntouched);
    g::DrawPutSprite(5, 5, ImageOf(c.image), {.ScaledWidth = c.width, .ScaledHeight = c.height});
    EXPECT_EQ(Text(Taken(5, 5, c.expected[0].size(), c.expected.size())), Text(c.expected)) << c.name;
    EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), c.expected[0].size() * c.expected.size()) << c.name;
  }
}

TEST_F(SpriteTest, APartIsCutToTheImageAndDrawnWithoutTheRest) {
  const tImage image = ImageOf({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  struct Case {
    tSprite sprite;
    Picture expected;
  };
  const std::vector<Case> cases = {
      {{.Left = 1, .Top = 1, .Width = 2, .Height = 2}, {{6, 7}, {10, 11}}},
      {{.Left = -1, .Top = 2, .Width = 3, .Height = 9}, {{9, 10}}},
      {{.Left = 3, .Top = 0, .Width = INT32_MAX, .Height = 2, .Turn = tTurn::kTurn90}, {{8, 4}}},
      {{.Left = 2, .Top = 1, .Width = 2, .Height = 1, .ScaledWidth = 4}, {{7, 7, 8, 8}}},
      {{.Left = 1, .Top = -1, .Height = 2, .Turn = tTurn::kFlipX}, {{4, 3, 2}}},
  };
  for (const Case& c : cases) {
    reference::FillFrame(shapes_test::kUntouched);
    g::DrawPutSprite(0, 0, image, c.sprite);
    EXPECT_EQ(Text(Taken(0, 0, c.expected[0].size(), c.expected.size())), Text(c.expected))
        << c.sprite.Left << ", " << c.sprite.Top;
    EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), c.expected[0].size() * c.expected.size());
  }
}

TEST_F(SpriteTest, WhatDrawsNothingDrawsNothing) {
  const tImage image = ImageOf({{1, 2}, {3, 4}});
  tImage short_alpha = image;
  short_alpha.Alpha = {255, 255, 255};
  const std::vector<std::pair<const char*, tSprite>> sprites = {
      {"a part off the image", {.Left = 2}},
      {"a part above it", {.Top = -5, .Height = 5}},
      {"a part that ends left of it", {.Left = INT32_MIN}},
      {"no width", {.Width = 0}},
      {"a negative height", {.Height = -3}},
      {"a negative scaled width", {.ScaledWidth = -1}},
      {"turn 8", {.Turn = static_cast<tTurn>(8)}},
      {"mode 8", {.Mode = static_cast<tPutMode>(8)}},
      {"alpha 0", {.Alpha = 0}},
      {"alpha below 0", {.Alpha = INT32_MIN}},
  };
  for (const auto& [name, sprite] : sprites) {
    g::DrawPutSprite(10, 10, image, sprite);
    g::PutSprite(10, 10, image, sprite);
    g::DrawRotateSprite(10, 10, image, sprite, 30);
    g::RotateSprite(10, 10, image, sprite, 0);
    EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 0u) << name;
  }
  for (const double angle : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
    g::DrawRotateSprite(10, 10, image, {}, angle);
  g::DrawPutSprite(10, 10, short_alpha, {});
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 0u) << "angles that are not finite, a short Alpha";
}

TEST_F(SpriteTest, AHugeScaleCostsOnlyWhatIsOnTheScreen) {
  const tImage image = ImageOf({{1, 2}, {3, 4}});
  g::DrawPutSprite(-1000000000, -2, image, {.ScaledWidth = INT32_MAX, .ScaledHeight = 10});
  // Column 0 is picture column 10^9, left of the middle (2^30 - 0.5); rows 0
  // to 7 are picture rows 2 to 9, whose centres lie below the middle from
  // row 5 on.
  EXPECT_EQ(g::GetPixel(0, 0), 1);
  EXPECT_EQ(g::GetPixel(639, 2), 1);
  EXPECT_EQ(g::GetPixel(0, 3), 3);
  EXPECT_EQ(g::GetPixel(0, 7), 3);
  EXPECT_EQ(g::GetPixel(0, 8), shapes_test::kUntouched);
  g::DrawRotateSprite(320, 240, image, {.ScaledWidth = INT32_MAX, .ScaledHeight = INT32_MAX}, 33.5);
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 640u * 480u) << "the screen is inside the picture";
}

// A rotated picture of 2^15 pixels across or more, whose U and V along a row
// reach 2^32 and more in the walk's fixed point: what the screen shows of it
// agrees with the reference, copied and put transparent.
TEST_F(SpriteTest, AVeryLargeRotatedPictureAgreesWithTheReference) {
  tImage image;
  image.Width = 3;
  image.Height = 2;
  image.Pixels = {1, 2, 3, 4, g::kDefaultTransparent, 6};
  for (const int32_t scale : {32767, 32768, 40000, 100000})
    for (const tPutMode mode : {tPutMode::kCopy, tPutMode::kTransparent})
      for (const double angle : {30.0, 200.0}) {
        const tSprite sprite{.ScaledWidth = scale, .ScaledHeight = scale - 1000, .Mode = mode};
        Reference().DrawRotateSprite(320 + scale / 3, 240 - scale / 4, image, sprite, angle);
        g::DrawRotateSprite(320 + scale / 3, 240 - scale / 4, image, sprite, angle);
        ASSERT_TRUE(AsReference()) << "scale " << scale << ", mode " << static_cast<int>(mode) << ", angle " << angle;
      }
}

// Rotating a square picture by a quarter turn about its centre draws what
// the turn does; angle 0 draws what PutSprite does at the unrotated top-left,
// at any size and scale.
TEST_F(SpriteTest, QuarterTurnsAndAngleZeroAreExact) {
  std::mt19937 random(90);
  for (const auto& [w, h] : {std::pair{4, 4}, {5, 5}, {1, 1}, {7, 3}, {2, 9}}) {
    tImage image;
    image.Width = w;
    image.Height = h;
    for (int k = 0; k < w * h; ++k) image.Pixels.push_back(static_cast<g::tColor>(random()));
    const bool square = w == h;
    for (const auto& [angle, turn] : {std::pair{0.0, tTurn::kNone}, {90.0, tTurn::kTurn90}, {180.0, tTurn::kTurn180},
                                      {270.0, tTurn::kTurn270}, {-90.0, tTurn::kTurn270}, {450.0, tTurn::kTurn90},
                                      {360.0, tTurn::kNone}}) {
      if (!square && turn != tTurn::kNone) continue;
      for (const int32_t scale : {0, 3}) {
        const tSprite sprite{.ScaledWidth = scale * w, .ScaledHeight = scale * h};
        reference::FillFrame(shapes_test::kUntouched);
        g::DrawRotateSprite(100, 50, image, sprite, angle);
        const g::tBuf rotated = g::Buf;
        reference::FillFrame(shapes_test::kUntouched);
        tSprite turned = sprite;
        turned.Turn = turn;
        const int32_t pw = scale == 0 ? w : scale * w, ph = scale == 0 ? h : scale * h;
        g::DrawPutSprite(100 - pw / 2, 50 - ph / 2, image, turned);
        EXPECT_TRUE(reference::SameFrame(rotated, g::Buf)) << w << " x " << h << " at " << angle << ", scale " << scale;
      }
    }
  }
}

// Small pictures at angles whose c and s put pixel centres exactly on the
// picture's edges (60 degrees: a 1 x 3 picture has a centre on its right
// edge on its middle row): u = W or v = H is outside, u = 0 or v = 0 inside.
TEST_F(SpriteTest, CentresOnThePicturesEdgesFollowTheFloorRule) {
  for (int32_t w = 1; w <= 4; ++w)
    for (int32_t h = 1; h <= 6; ++h) {
      tImage image;
      image.Width = w;
      image.Height = h;
      for (int32_t k = 0; k < w * h; ++k) image.Pixels.push_back(static_cast<g::tColor>(k + 1));
      for (int32_t angle = 0; angle < 360; angle += 15) {
        Reference().DrawRotateSprite(20, 20, image, {}, angle);
        g::DrawRotateSprite(20, 20, image, {}, angle);
        ASSERT_TRUE(AsReference()) << w << " x " << h << " at " << angle;
      }
    }
}

// A part drawn at its own size, copied or put transparent, is read from the
// image without tables: each flip and turn of parts narrower than the image,
// at angles that put pixel centres on the part's edges (the quarter turns,
// where the width and height differ by an odd number) and others, partly off
// the screen or not, against the reference.
TEST_F(SpriteTest, EveryTurnRotatedAtItsOwnSizeAgreesWithTheReference) {
  tImage image;
  image.Width = 11;
  image.Height = 9;
  for (int32_t k = 0; k < image.Width * image.Height; ++k)
    image.Pixels.push_back(k % 7 == 3 ? image.Transparent : static_cast<g::tColor>(k + 1));
  const tSprite parts[] = {{.Left = 2, .Top = 1, .Width = 5, .Height = 7},
                           {.Left = 4, .Top = 3, .Width = 6, .Height = 2},
                           {.Left = 7, .Top = 2, .Width = 1, .Height = 3},
                           {.Left = 1, .Top = 5, .Width = 3, .Height = 1},
                           {.Left = 0, .Top = 0, .Width = 4, .Height = 3},
                           {.Left = 9, .Top = 4, .Width = 2, .Height = 5}};
  for (const tSprite& part : parts)
    for (uint8_t turn = 0; turn < 8; ++turn)
      for (const tPutMode mode : {tPutMode::kCopy, tPutMode::kTransparent})
        for (const double angle : {0.0, 17.0, 60.0, 90.0, 128.5, 200.0, 240.0, 301.25}) {
          tSprite sprite = part;
          sprite.Turn = static_cast<tTurn>(turn);
          sprite.Mode = mode;
          const int32_t x = turn % 2 == 0 ? 40 : 2, y = turn % 2 == 0 ? 30 : 477;
          Reference().DrawRotateSprite(x, y, image, sprite, angle);
          g::DrawRotateSprite(x, y, image, sprite, angle);
          ASSERT_TRUE(AsReference()) << "part " << part.Width << " x " << part.Height << ", turn "
                                     << static_cast<int>(turn) << ", mode " << static_cast<int>(mode) << ", angle "
                                     << angle << " at " << x << ", " << y;
        }
}

// Found by the fuzzer: a sprite mirrored left to right at its own width read
// its pixels backwards but its Alpha through a table it had not filled.
TEST_F(SpriteTest, AMirroredSpriteMixesEachPixelByItsOwnAlpha) {
  tImage image = ImageOf({{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}});
  image.Alpha = {0, 255, 0, 255, 0, 255, 0, 255, 0, 128};
  for (size_t i = 0; i < 10; ++i) g::Buf[3][i] = 0;
  g::DrawPutSprite(0, 3, image, {.Turn = tTurn::kFlipX});
  Picture expected{{g::MixColor(0, 0xFFFF, 128), 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0}};
  EXPECT_EQ(Text(Taken(0, 3, 10, 1)), Text(expected));
}

// Mirrored left to right and put transparent, a row goes straight onto the
// screen eight pixels at a time: each width up to past two steps of eight,
// transparent pixels anywhere in a step, at the image's height and scaled.
TEST_F(SpriteTest, AMirroredTransparentSpriteKeepsWhatIsUnderItsTransparentPixels) {
  for (int32_t width = 1; width <= 19; ++width)
    for (const int32_t scaled_height : {0, 5}) {
      tImage image;
      image.Width = width;
      image.Height = 2;
      image.Transparent = 7;
      for (int32_t i = 0; i < width * 2; ++i)
        image.Pixels.push_back(i % 3 == 1 ? image.Transparent : static_cast<g::tColor>(100 + i));
      reference::FillFrame(shapes_test::kUntouched);
      g::DrawPutSprite(30, 40, image, {.Turn = tTurn::kFlipX, .ScaledHeight = scaled_height, .Mode = tPutMode::kTransparent});
      const size_t rows = scaled_height == 0 ? 2 : static_cast<size_t>(scaled_height);
      Picture expected(rows, std::vector<g::tColor>(static_cast<size_t>(width)));
      size_t drawn = 0;
      for (size_t j = 0; j < rows; ++j)
        for (size_t i = 0; i < expected[j].size(); ++i) {
          const size_t row = (2 * j + 1) * 2 / (2 * rows);  // the image row under the centre of screen row j
          const g::tColor p = image.Pixels[row * static_cast<size_t>(width) + static_cast<size_t>(width) - 1 - i];
          expected[j][i] = p == image.Transparent ? shapes_test::kUntouched : p;
          drawn += p == image.Transparent ? 0 : 1;
        }
      EXPECT_EQ(Text(Taken(30, 40, static_cast<size_t>(width), rows)), Text(expected))
          << width << " wide, scaled to " << scaled_height;
      EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), drawn) << width << " wide, scaled to " << scaled_height;
    }
}

// Unturned or flipped top to bottom at its own size, a sprite's rows are the
// image's rows put as they are, copied or put transparent: widths that take
// each loop of a row (the short ones, one of eight, the common widths of 8 to
// 64, and between them), cut at the screen's edge, against the reference.
TEST_F(SpriteTest, RowsPutAsTheyAreAgreeWithTheReference) {
  std::mt19937 random(64);
  for (const int32_t width : {3, 5, 8, 16, 21, 32, 64, 70})
    for (const tTurn turn : {tTurn::kNone, tTurn::kFlipY})
      for (const tPutMode mode : {tPutMode::kCopy, tPutMode::kTransparent}) {
        tImage image;
        image.Width = width;
        image.Height = 9;
        image.Transparent = 7;
        for (int32_t i = 0; i < width * 9; ++i)
          image.Pixels.push_back(random() % 3 == 0 ? image.Transparent : static_cast<g::tColor>(random()));
        for (const g::tPoint at : {g::tPoint{30, 40}, g::tPoint{-2, 475}}) {
          Reference().DrawPutSprite(at.x, at.y, image, {.Turn = turn, .Mode = mode});
          g::DrawPutSprite(at.x, at.y, image, {.Turn = turn, .Mode = mode});
          ASSERT_TRUE(AsReference()) << width << " wide, turn " << static_cast<int>(turn) << ", mode "
                                     << static_cast<int>(mode) << ", at " << at.x << ", " << at.y;
        }
      }
}

// Random sprites of random made images, parts, turns, scales, modes and
// angles, clipped and not, against the reference.
TEST_F(SpriteTest, RandomSpritesAgreeWithTheReference) {
  std::mt19937 random(28);
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  for (int k = 0; k < 400; ++k) {
    tImage image;
    image.Width = 1 + pick(k % 5 == 0 ? 300 : 40);
    image.Height = 1 + pick(40);
    image.Transparent = static_cast<g::tColor>(random());
    for (int32_t i = 0; i < image.Width * image.Height; ++i)
      image.Pixels.push_back(pick(4) == 0 ? image.Transparent : static_cast<g::tColor>(random()));
    if (pick(2) == 0)
      for (int32_t i = 0; i < image.Width * image.Height; ++i) image.Alpha.push_back(static_cast<uint8_t>(random()));
    tSprite sprite{.Left = pick(4) == 0 ? pick(60) - 10 : 0, .Top = pick(4) == 0 ? pick(60) - 10 : 0,
                   .Width = pick(3) == 0 ? pick(50) : INT32_MAX, .Height = pick(3) == 0 ? pick(50) : INT32_MAX,
                   .Turn = static_cast<tTurn>(pick(8)), .ScaledWidth = pick(2) == 0 ? 0 : pick(700),
                   .ScaledHeight = pick(2) == 0 ? 0 : pick(200), .Mode = static_cast<tPutMode>(pick(8)),
                   .Alpha = pick(3) == 0 ? pick(256) : 255};
    if (k % 3 == 0) g::SetViewport(pick(700) - 30, pick(500) - 30, pick(700) - 30, pick(500) - 30);
    const int32_t x = pick(900) - 130, y = pick(700) - 130;
    const double angle = pick(2) == 0 ? pick(360 * 64) / 64.0 : 90.0 * pick(5);
    const bool rotated = k % 2 == 0;
    if (rotated) {
      Reference().RotateSprite(x, y, image, sprite, angle);
      g::RotateSprite(x, y, image, sprite, angle);
    } else {
      Reference().PutSprite(x, y, image, sprite);
      g::PutSprite(x, y, image, sprite);
    }
    ASSERT_TRUE(AsReference()) << "call " << k << (rotated ? " RotateSprite" : " PutSprite") << " at " << x << ", "
                               << y << " of " << image.Width << " x " << image.Height << ", turn "
                               << static_cast<int>(sprite.Turn) << ", scaled " << sprite.ScaledWidth << " x "
                               << sprite.ScaledHeight << ", mode " << static_cast<int>(sprite.Mode) << ", angle "
                               << angle;
  }
}

}  // namespace
