// Palette images: each index drawn as its palette colour, a changed palette
// recolouring the same image, the transparent index skipped whatever its
// colour and wherever it lies in a long row, images that draw nothing, random
// images in every mode against the reference, and copies and transparent puts
// of every shape of row through both look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <raster/core.h>
#include "core/image8.h"
#include "reference/drawing.h"
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using g::tImage8;
using g::tPalette;
using g::tPutMode;

tImage8 Image8(int32_t width, int32_t height, std::vector<uint8_t> pixels, uint8_t transparent = 0) {
  return {.Width = width, .Height = height, .Transparent = transparent, .Pixels = std::move(pixels)};
}

// Index i is colour 1000 + i, shifted by cycle (modulo 256) when cycling.
tPalette Palette(size_t cycle = 0) {
  tPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<g::tColor>(1000 + (i + cycle) % 256);
  return palette;
}

using Image8Test = shapes_test::ShapesTest;

TEST_F(Image8Test, EachIndexIsDrawnAsItsColourAndAChangedPaletteRecolours) {
  const tImage8 image = Image8(3, 1, {0, 7, 255});
  g::DrawPutImage8(10, 10, image, Palette(), tPutMode::kCopy);
  EXPECT_EQ(g::GetPixel(10, 10), 1000);
  EXPECT_EQ(g::GetPixel(11, 10), 1007);
  EXPECT_EQ(g::GetPixel(12, 10), 1255);
  // The palette cycled by one: the same indices, the next colours.
  g::DrawPutImage8(10, 10, image, Palette(1), tPutMode::kCopy);
  EXPECT_EQ(g::GetPixel(10, 10), 1001);
  EXPECT_EQ(g::GetPixel(11, 10), 1008);
  EXPECT_EQ(g::GetPixel(12, 10), 1000);
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 3u);
}

TEST_F(Image8Test, TheTransparentIndexIsSkippedWhateverItsColour) {
  tPalette palette = Palette();
  palette[9] = palette[4];  // another index of the same colour is drawn
  const tImage8 image = Image8(4, 1, {4, 9, 4, 1}, 4);
  for (const int32_t alpha : {255, 128}) {
    reference::FillFrame(shapes_test::kUntouched);
    g::DrawPutImage8(0, 0, image, palette, tPutMode::kTransparent, alpha);
    EXPECT_EQ(g::GetPixel(0, 0), shapes_test::kUntouched) << alpha;
    EXPECT_EQ(g::GetPixel(1, 0), g::MixColor(shapes_test::kUntouched, palette[4], alpha)) << alpha;
    EXPECT_EQ(g::GetPixel(2, 0), shapes_test::kUntouched) << alpha;
    EXPECT_EQ(g::GetPixel(3, 0), g::MixColor(shapes_test::kUntouched, palette[1], alpha)) << alpha;
  }
}

// A row looked up whole when it holds no transparent index: one index
// anywhere in a row of 16 to 47 (in its last, overlapping sixteen too), or
// none, with the row's start cut off by the screen's edge or not.
TEST_F(Image8Test, OneTransparentIndexAnywhereInALongRowIsSkipped) {
  const tPalette palette = Palette();
  for (const int32_t width : {16, 17, 23, 31, 32, 33, 47}) {
    for (const int32_t cut : {0, 3}) {
      for (int32_t skipped = -1; skipped < width; ++skipped) {
        std::vector<uint8_t> row;
        for (int32_t i = 0; i < width; ++i) row.push_back(static_cast<uint8_t>(i == skipped ? 200 : i + 1));
        reference::FillFrame(shapes_test::kUntouched);
        g::DrawPutImage8(-cut, 5, Image8(width, 1, row, 200), palette, tPutMode::kTransparent);
        for (int32_t i = cut; i < width; ++i) {
          const g::tColor expected = i == skipped ? shapes_test::kUntouched : palette[row[static_cast<size_t>(i)]];
          ASSERT_EQ(g::GetPixel(i - cut, 5), expected)
              << "width " << width << ", cut " << cut << ", skipped " << skipped << ", pixel " << i;
        }
        EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), static_cast<size_t>(width - cut - (skipped >= cut)));
      }
    }
  }
}

TEST_F(Image8Test, WhatDrawsNothingDrawsNothing) {
  for (const auto& [image, mode, alpha] :
       {std::tuple{Image8(2, 2, {1, 2, 3}), tPutMode::kCopy, 255}, std::tuple{Image8(-1, 2, {1, 2}), tPutMode::kCopy, 255},
        std::tuple{Image8(2, 1, {1, 2}), static_cast<tPutMode>(8), 255},
        std::tuple{Image8(2, 1, {1, 2}), tPutMode::kCopy, 0}}) {
    g::DrawPutImage8(0, 0, image, Palette(), mode, alpha);
    g::PutImage8(0, 0, image, Palette(), mode, alpha);
  }
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 0u);
}

TEST_F(Image8Test, RandomImagesAgreeWithTheReference) {
  std::mt19937 random(8);
  tPalette palette{};
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  for (int k = 0; k < 200; ++k) {
    tImage8 image = Image8(pick(700), pick(60), {}, static_cast<uint8_t>(random()));
    for (int32_t i = 0; i < image.Width * image.Height; ++i)
      image.Pixels.push_back(pick(4) == 0 ? image.Transparent : static_cast<uint8_t>(random()));
    // A new palette, the same again, or the last cycled by one entry: a
    // palette kept from call to call must still be seen to change.
    if (k % 3 == 0) {
      for (g::tColor& c : palette) c = static_cast<g::tColor>(random());
    } else if (k % 3 == 2) {
      std::rotate(palette.begin(), palette.begin() + 1, palette.end());
    }
    const auto mode = static_cast<tPutMode>(pick(9));
    const int32_t alpha = pick(3) == 0 ? pick(256) : 255;
    if (k % 2 == 0) g::SetViewport(pick(900) - 130, pick(900) - 130, pick(900) - 130, pick(900) - 130);
    const int32_t x = pick(900) - 130, y = pick(900) - 130;
    Reference().PutImage8(x, y, image, palette, mode, alpha);
    g::PutImage8(x, y, image, palette, mode, alpha);
    ASSERT_TRUE(AsReference()) << "image " << k << " at " << x << ", " << y << " of " << image.Width << " x "
                               << image.Height << ", mode " << static_cast<int>(mode) << ", alpha " << alpha;
  }
}

// Copied and put transparent, through the AVX-512 look-up where the processor
// has it and the plain one: rows of up to 16 pixels two at a time with an odd
// last row, longer rows with a partial last step of 32 or none, images cut by
// every edge of the screen (so a row is shorter than the image's), and puts
// large enough for the plain look-up's table of pairs, against the reference.
TEST_F(Image8Test, CopiesAndTransparentPutsOfEveryRowShapeAgreeWithTheReference) {
  std::mt19937 random(16);
  tPalette palette;
  for (g::tColor& c : palette) c = static_cast<g::tColor>(random());
  std::vector<bool> look_ups = {false};
  if (g::detail::use_wide_look_up) look_ups.push_back(true);
  // The processor's choice back for the tests after, however this one ends.
  struct Restore {
    bool found = g::detail::use_wide_look_up;
    ~Restore() { g::detail::use_wide_look_up = found; }
  } restore;
  for (const bool wide : look_ups) {
    g::detail::use_wide_look_up = wide;
    for (const int32_t width : {1, 2, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 640}) {
      for (const int32_t height : {1, 2, 3, 5, 8}) {
        tImage8 image = Image8(width, height, {}, 77);
        for (int32_t i = 0; i < width * height; ++i)
          image.Pixels.push_back(random() % 4 == 0 ? image.Transparent : static_cast<uint8_t>(random()));
        for (const auto& [x, y] : {std::pair{3, 7}, std::pair{-2, -1}, std::pair{g::kScreenWidth - width + 1, 0},
                                   std::pair{0, g::kScreenHeight - 1}}) {
          for (const tPutMode mode : {tPutMode::kCopy, tPutMode::kTransparent}) {
            reference::FillFrame(shapes_test::kUntouched);
            Reference().PutImage8(x, y, image, palette, mode, 255);
            g::PutImage8(x, y, image, palette, mode);
            ASSERT_TRUE(AsReference()) << (wide ? "wide" : "plain") << " look-up, " << width << " x " << height
                                       << " at " << x << ", " << y << ", mode " << static_cast<int>(mode);
          }
        }
      }
    }
  }
}

}  // namespace
