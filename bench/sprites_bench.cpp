// This library's sprites at 16 x 16, 64 x 64 and the whole screen: images
// mixed by their Alpha plane, by a constant alpha, added and multiplied;
// flipped, turned, zoomed and rotated. The peers draw the same pictures
// (allegro_bench.cpp, sdl_sprites_bench.cpp).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include "demo/benchmarks.h"
#include <raster/graphics.h>

namespace bench {

namespace g = graphics;

std::string SpriteWorkload(const std::string& workload, const std::string& who, const SpriteSize& size) {
  return workload + "/" + who + "/size:" + size.name;
}

int64_t SpritePixels(const SpriteSize& size) { return int64_t{size.width} * size.height; }

const g::tImage& Opaque(const SpriteSize& size) { return OpaquePicture(size.width, size.height); }

const g::tImage& OpaquePicture(int32_t width, int32_t height) {
  static std::map<std::pair<int32_t, int32_t>, g::tImage> made;
  g::tImage& image = made[{width, height}];
  if (image.Pixels.empty()) {
    image = BlendPicture(width, height);
    image.Alpha.clear();
  }
  return image;
}

const g::tImage& ZoomSource(const SpriteSize& size, const Zoom& zoom) {
  return OpaquePicture(size.width * zoom.over / zoom.times, size.height * zoom.over / zoom.times);
}

namespace {

// The floor of a copied tile map of wide tiles: the same rows of the sheet
// memcpy'd to the same places of the frame in the same order (screen row by
// screen row, cell by cell), with nothing worked out during the call. (For
// narrow tiles a call of memcpy a row costs more than the row.)
void register_tile_rows(const g::tImage& sheet, const g::tTileMap& map) {
  struct Move {
    g::tColor* to;
    const g::tColor* from;
    size_t bytes;
  };
  std::vector<Move> moves;
  const int32_t tw = map.TileWidth, th = map.TileHeight, across = sheet.Width / tw;
  for (int32_t py = 0; py < g::kScreenHeight; ++py)
    for (int32_t i = 0; i < map.Columns; ++i) {
      const int32_t j = (py + 3) / th, left = std::max(i * tw - 5, 0);
      const int32_t right = std::min(i * tw - 5 + tw, g::kScreenWidth);
      const int32_t k = map.Tiles[static_cast<size_t>(j * map.Columns + i)];
      const int32_t column = k % across * tw + (left - (i * tw - 5)), line = k / across * th + (py + 3) % th;
      if (left < right)
        moves.push_back({&g::Buf[static_cast<size_t>(py)][static_cast<size_t>(left)],
                         &sheet.Pixels[static_cast<size_t>(line * sheet.Width + column)],
                         static_cast<size_t>(right - left) * sizeof(g::tColor)});
    }
  Add("PutTileMapRows/limit:memcpy/size:" + std::to_string(tw), kFramePixels, RasterState, [moves] {
    for (const Move& m : moves) std::memcpy(m.to, m.from, m.bytes);
  });
}

// A screen of tiles of size x size from a sheet of 8 x 8 of them, scrolled 5
// pixels left and 3 up so that the edge cells are cut, in mode; and the same
// tiles put one DrawPutImage at a time, each tile an image of its own.
void register_tile_map(const char* workload, int32_t size, g::tPutMode mode) {
  const g::tImage& sheet = OpaquePicture(8 * size, 8 * size);
  g::tTileMap map{.Columns = g::kScreenWidth / size + 1, .Rows = g::kScreenHeight / size + 1, .TileWidth = size,
                  .TileHeight = size, .Tiles = {}};
  for (int32_t k = 0; k < map.Columns * map.Rows; ++k) map.Tiles.push_back((k * 7 + k / 5) % 64);
  std::vector<g::tImage> tiles(64);
  for (int32_t k = 0; k < 64; ++k) {
    g::tImage& tile = tiles[static_cast<size_t>(k)];
    tile.Width = tile.Height = size;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x)
        tile.Pixels.push_back(sheet.Pixels[static_cast<size_t>((k / 8 * size + y) * sheet.Width + k % 8 * size + x)]);
  }
  const std::string name = std::string(workload) + "/";
  const std::string at = "/size:" + std::to_string(size);
  Add(name + "raster" + at, kFramePixels, RasterState, [&sheet, map, mode] { g::DrawPutTileMap(-5, -3, sheet, map, mode); });
  Add(name + "limit:PutImage" + at, kFramePixels, RasterState, [tiles, map, mode, size] {
    for (int32_t j = 0; j < map.Rows; ++j)
      for (int32_t i = 0; i < map.Columns; ++i)
        g::DrawPutImage(i * size - 5, j * size - 3, tiles[static_cast<size_t>(map.Tiles[static_cast<size_t>(j * map.Columns + i)])],
                        mode);
  });
  if (mode == g::tPutMode::kCopy && size >= 64) register_tile_rows(sheet, map);
}

}  // namespace

void RegisterSprites() {
  // A screen of text at scales 2 and 4: 40 x 15 and 20 x 7 characters.
  for (const int32_t scale : {2, 4})
    Add("OutTextXYScaled/raster/scale:" + std::to_string(scale), kFramePixels, RasterState, [scale] {
      for (int32_t row = 0; row < 30 / scale; ++row)
        g::DrawOutTextXY(0, 16 * scale * row, std::string_view(demo::kDigitRow).substr(0, 80 / static_cast<size_t>(scale)),
                         scale);
    });
  for (const int32_t size : {16, 64}) {
    register_tile_map("PutTileMap", size, g::tPutMode::kCopy);
    register_tile_map("PutTileMapTransparent", size, g::tPutMode::kTransparent);
  }
  for (const SpriteSize& size : kSpriteSizes) {
    const g::tImage& alpha = BlendSprite(size);
    const g::tImage& opaque = Opaque(size);
    const g::tPoint at = SpriteCorner(size);
    const auto add = [&](const char* workload, const g::tImage& image, g::tPutMode mode, int32_t constant) {
      Add(SpriteWorkload(workload, "raster", size), SpritePixels(size), RasterState,
          [&image, mode, constant, at] { g::DrawPutImage(at.x, at.y, image, mode, constant); });
    };
    add("PutImageAlpha", alpha, g::tPutMode::kCopy, 255);
    add("PutImageFaded", opaque, g::tPutMode::kCopy, 128);
    add("PutImageAdd", opaque, g::tPutMode::kAdd, 255);
    add("PutImageMultiply", opaque, g::tPutMode::kMultiply, 255);
    const auto add_sprite = [&](const std::string& workload, const g::tImage& image, g::tPoint corner,
                                g::tSprite sprite) {
      Add(SpriteWorkload(workload, "raster", size), SpritePixels(size), RasterState,
          [&image, corner, sprite] { g::DrawPutSprite(corner.x, corner.y, image, sprite); });
    };
    add_sprite("PutSpriteFlipX", Opaque(size), at, {.Turn = g::tTurn::kFlipX, .Mode = g::tPutMode::kTransparent});
    add_sprite("PutSpriteFlipY", Opaque(size), at, {.Turn = g::tTurn::kFlipY, .Mode = g::tPutMode::kTransparent});
    add_sprite("PutSpriteTurn90", Opaque(size), SpriteCorner({size.name, size.height, size.width}),
               {.Turn = g::tTurn::kTurn90, .Mode = g::tPutMode::kTransparent});
    for (const auto& [workload, put_mode] : {std::pair{"PutImage8", g::tPutMode::kCopy},
                                             std::pair{"PutImage8Transparent", g::tPutMode::kTransparent}}) {
      const g::tPutMode mode = put_mode;  // a structured binding is no variable a lambda can capture (C++20)
      // The picture and palette found once, as the peers' surfaces are made once.
      const g::tImage8& indexed = IndexedSprite(size);
      const g::tPalette& palette = SpritePalette();
      Add(SpriteWorkload(workload, "raster", size), SpritePixels(size), RasterState,
          [&indexed, &palette, mode, at] { g::DrawPutImage8(at.x, at.y, indexed, palette, mode); });
    }
    for (const Zoom& zoom : kZooms)
      add_sprite(zoom.name, ZoomSource(size, zoom), at, {.ScaledWidth = size.width, .ScaledHeight = size.height});
    const g::tImage& turned = Opaque(size);
    Add(SpriteWorkload("RotateSprite", "raster", size), SpritePixels(size), RasterState, [&turned] {
      g::DrawRotateSprite(g::kScreenWidth / 2, g::kScreenHeight / 2, turned, {.Mode = g::tPutMode::kTransparent},
                          kRotateDegrees);
    });
  }
}

}  // namespace bench
