// This library's sprites at 16 x 16, 64 x 64 and the whole screen: images
// mixed by their Alpha plane, by a constant alpha, added and multiplied;
// flipped, turned, zoomed and rotated. The peers draw the same pictures
// (allegro_bench.cpp, sdl_sprites_bench.cpp).
#include <map>
#include <string>
#include <utility>

#include "bench/register.h"
#include "bench/scenes.h"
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

void RegisterSprites() {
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
    for (const Zoom& zoom : kZooms)
      add_sprite(zoom.name, ZoomSource(size, zoom), at, {.ScaledWidth = size.width, .ScaledHeight = size.height});
    Add(SpriteWorkload("RotateSprite", "raster", size), SpritePixels(size), RasterState, [&size] {
      g::DrawRotateSprite(g::kScreenWidth / 2, g::kScreenHeight / 2, Opaque(size), {.Mode = g::tPutMode::kTransparent},
                          kRotateDegrees);
    });
  }
}

}  // namespace bench
