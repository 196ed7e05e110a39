// This library's sprites at 16 x 16, 64 x 64 and the whole screen: images
// mixed by their Alpha plane, by a constant alpha, added and multiplied. The
// peers draw the same pictures (allegro_bench.cpp, sdl_gfx_bench.cpp).
#include <string>

#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>

namespace bench {

namespace g = graphics;

std::string SpriteWorkload(const std::string& workload, const std::string& who, const SpriteSize& size) {
  return workload + "/" + who + "/size:" + size.name;
}

int64_t SpritePixels(const SpriteSize& size) { return int64_t{size.width} * size.height; }

void RegisterSprites() {
  for (const SpriteSize& size : kSpriteSizes) {
    const g::tImage& alpha = BlendSprite(size);
    g::tImage opaque = alpha;
    opaque.Alpha.clear();
    const g::tPoint at = SpriteCorner(size);
    const auto add = [&](const char* workload, g::tImage image, g::tPutMode mode, int32_t constant) {
      Add(SpriteWorkload(workload, "raster", size), SpritePixels(size), RasterState,
          [image, mode, constant, at] { g::DrawPutImage(at.x, at.y, image, mode, constant); });
    };
    add("PutImageAlpha", alpha, g::tPutMode::kCopy, 255);
    add("PutImageFaded", opaque, g::tPutMode::kCopy, 128);
    add("PutImageAdd", opaque, g::tPutMode::kAdd, 255);
    add("PutImageMultiply", opaque, g::tPutMode::kMultiply, 255);
  }
}

}  // namespace bench
