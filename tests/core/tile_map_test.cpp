// Tile maps: the tiles of a sheet laid out by a grid of numbers, scrolled by
// any pixel offset, empty cells, maps and sheets that draw nothing, a huge
// map costing only its visible cells, and random maps in every mode against
// the reference.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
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
using g::tTileMap;

// A sheet of 3 x 2 tiles of 2 x 2 pixels (and a column left over), each
// pixel 100 * tile + 10 * row + column.
tImage Sheet() {
  tImage sheet;
  sheet.Width = 7;
  sheet.Height = 4;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      const int32_t tile = x < 6 ? y / 2 * 3 + x / 2 : 99;
      sheet.Pixels.push_back(static_cast<g::tColor>(100 * tile + 10 * (y % 2) + x % 2));
    }
  return sheet;
}

tTileMap Map(int32_t columns, int32_t rows, std::vector<int32_t> tiles) {
  return {.Columns = columns, .Rows = rows, .TileWidth = 2, .TileHeight = 2, .Tiles = std::move(tiles)};
}

// Buf's rectangle of w x h from (x, y), row by row.
std::string Taken(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::string text;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) text += std::to_string(g::GetPixel(x + i, y + j)) + " ";
    text += "/ ";
  }
  return text;
}

using TileMapTest = shapes_test::ShapesTest;

TEST_F(TileMapTest, EachCellShowsItsTileAndEmptyCellsLeaveThePicture) {
  // Tile 6 is past the sheet's six tiles, -1 before them: both empty.
  g::DrawPutTileMap(10, 20, Sheet(), Map(3, 2, {5, 0, -1, 2, 6, 1}), tPutMode::kCopy);
  const std::string u = std::to_string(shapes_test::kUntouched);
  EXPECT_EQ(Taken(10, 20, 6, 4), "500 501 0 1 " + u + " " + u + " / 510 511 10 11 " + u + " " + u + " / " +
                                     "200 201 " + u + " " + u + " 100 101 / 210 211 " + u + " " + u + " 110 111 / ");
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 16u);
}

TEST_F(TileMapTest, ScrollingByPixelsCutsTheCellsAtTheEdges) {
  const tTileMap map = Map(4, 3, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5});
  // Scrolled 3 pixels right and 1 down past the map's corner, at the screen's
  // top-left, and clipped at a viewport that starts at (100, 50).
  g::DrawPutTileMap(-3, -1, Sheet(), map, tPutMode::kCopy);
  EXPECT_EQ(Taken(0, 0, 5, 3), "111 210 211 310 311 / 501 0 1 100 101 / 511 10 11 110 111 / ");
  reference::FillFrame(shapes_test::kUntouched);
  g::SetViewport(100, 50, 639, 479);
  g::PutTileMap(-3, -1, Sheet(), map, tPutMode::kCopy);
  EXPECT_EQ(Taken(100, 50, 5, 3), "111 210 211 310 311 / 501 0 1 100 101 / 511 10 11 110 111 / ");
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 5u * 5u) << "8 x 6 pixels less 3 columns and a row";
}

TEST_F(TileMapTest, WhatDrawsNothingDrawsNothing) {
  tImage short_sheet = Sheet();
  short_sheet.Pixels.pop_back();
  struct Case {
    const char* name;
    tImage sheet;
    tTileMap map;
    tPutMode mode;
    int32_t alpha;
  };
  const std::vector<Case> cases = {
      {"a number short", Sheet(), Map(2, 2, {0, 1, 2}), tPutMode::kCopy, 255},
      {"negative columns", Sheet(), Map(-1, 2, {0, 1, 2}), tPutMode::kCopy, 255},
      {"tiles of no width", Sheet(), {.Columns = 1, .Rows = 1, .TileWidth = 0, .Tiles = {0}}, tPutMode::kCopy, 255},
      {"tiles wider than the sheet", Sheet(), {.Columns = 1, .Rows = 1, .TileWidth = 8, .Tiles = {0}}, tPutMode::kCopy,
       255},
      {"a sheet that is not valid", short_sheet, Map(1, 1, {0}), tPutMode::kCopy, 255},
      {"mode 8", Sheet(), Map(1, 1, {0}), static_cast<tPutMode>(8), 255},
      {"alpha 0", Sheet(), Map(1, 1, {0}), tPutMode::kCopy, 0},
      {"a grid too big to hold", Sheet(), Map(INT32_MAX, INT32_MAX, {0, 1}), tPutMode::kCopy, 255},
  };
  for (const Case& c : cases) {
    g::DrawPutTileMap(0, 0, c.sheet, c.map, c.mode, c.alpha);
    g::PutTileMap(0, 0, c.sheet, c.map, c.mode, c.alpha);
    EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 0u) << c.name;
  }
}

// A map of 2^16 x 2^16 cells of which only the 320 x 240 on the screen are
// visited, scrolled to the middle.
TEST_F(TileMapTest, AHugeMapCostsOnlyItsVisibleCells) {
  const tTileMap map = Map(65536, 65536, std::vector<int32_t>(size_t{65536} * 65536 / 4096, 3));
  EXPECT_FALSE(map.Valid()) << "too few numbers for the grid";
  tTileMap wide = Map(1 << 20, 2, std::vector<int32_t>(size_t{2} << 20, 4));
  g::DrawPutTileMap(-(1 << 20), 0, Sheet(), wide, tPutMode::kCopy);
  EXPECT_EQ(Taken(0, 0, 2, 2), "400 401 / 410 411 / ");
  EXPECT_EQ(reference::PixelsNot(shapes_test::kUntouched), 640u * 4u);
}

// Tiles 16 pixels wide and more put transparent, sixteen pixels a step on
// processors that can, and tiles of the common widths (8 to 64) copied or
// put transparent, each width with its own loop in the browser build: cells
// cut by the screen's edges to any width, a quarter of the pixels
// transparent, against the reference.
TEST_F(TileMapTest, TilesOfCommonWidthsCopiedOrPutTransparentAgreeWithTheReference) {
  std::mt19937 random(16);
  for (const int32_t width : {8, 16, 17, 31, 32, 40, 64}) {
    tImage sheet;
    sheet.Width = 3 * width;
    sheet.Height = 5;
    sheet.Transparent = 77;
    for (int32_t i = 0; i < sheet.Width * sheet.Height; ++i)
      sheet.Pixels.push_back(random() % 4 == 0 ? sheet.Transparent : static_cast<g::tColor>(random()));
    const int32_t columns = 640 / width + 2;
    tTileMap map{.Columns = columns, .Rows = 3, .TileWidth = width, .TileHeight = 5, .Tiles = {}};
    for (int32_t i = 0; i < columns * 3; ++i) map.Tiles.push_back(i % 4 - 1);
    for (const tPutMode mode : {tPutMode::kTransparent, tPutMode::kCopy})
      for (const int32_t x : {0, -5, -width - 3, 7}) {
        Reference().DrawPutTileMap(x, -2, sheet, map, mode);
        g::DrawPutTileMap(x, -2, sheet, map, mode);
        ASSERT_TRUE(AsReference()) << "tiles " << width << " wide at " << x << ", mode " << static_cast<int>(mode);
      }
  }
}

TEST_F(TileMapTest, RandomMapsAgreeWithTheReference) {
  std::mt19937 random(28);
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  for (int k = 0; k < 200; ++k) {
    tImage sheet;
    sheet.Width = 1 + pick(100);
    sheet.Height = 1 + pick(60);
    sheet.Transparent = static_cast<g::tColor>(random());
    for (int32_t i = 0; i < sheet.Width * sheet.Height; ++i)
      sheet.Pixels.push_back(pick(4) == 0 ? sheet.Transparent : static_cast<g::tColor>(random()));
    if (pick(2) == 0)
      for (int32_t i = 0; i < sheet.Width * sheet.Height; ++i) sheet.Alpha.push_back(static_cast<uint8_t>(random()));
    tTileMap map{.Columns = pick(50), .Rows = pick(40), .TileWidth = 1 + pick(24), .TileHeight = 1 + pick(24), .Tiles = {}};
    for (int32_t i = 0; i < map.Columns * map.Rows; ++i) map.Tiles.push_back(pick(40) - 3);
    const auto mode = static_cast<tPutMode>(pick(8));
    const int32_t alpha = pick(3) == 0 ? pick(256) : 255;
    if (k % 3 == 0) g::SetViewport(pick(700) - 30, pick(500) - 30, pick(700) - 30, pick(500) - 30);
    const int32_t x = pick(900) - 400, y = pick(700) - 300;
    Reference().PutTileMap(x, y, sheet, map, mode, alpha);
    g::PutTileMap(x, y, sheet, map, mode, alpha);
    ASSERT_TRUE(AsReference()) << "map " << k << " at " << x << ", " << y << ": " << map.Columns << " x "
                               << map.Rows << " of " << map.TileWidth << " x " << map.TileHeight << ", mode "
                               << static_cast<int>(mode) << ", alpha " << alpha;
  }
}

}  // namespace
