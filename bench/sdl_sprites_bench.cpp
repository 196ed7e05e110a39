// SDL2's surface blits on a 16-bit RGB565 surface, doing the sprite workloads
// of sprites_bench.cpp: the picture with its Alpha as an ARGB8888 surface
// blended onto it, and as RGB565 at alpha 128, added and multiplied (SDL's
// modulate); and SDL_BlitScaled for the zooms. SDL2 alone, without SDL2_gfx.
#include <cstdio>
#include <string>

#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>

#include <SDL.h>

namespace bench {

namespace {

SDL_Surface* target = nullptr;

// The picture as a surface of format (RGB565, or ARGB8888 with its Alpha).
SDL_Surface* Surface(const graphics::tImage& image, Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.Width, image.Height, SDL_BITSPERPIXEL(format), format);
  if (s == nullptr) return nullptr;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const auto i = static_cast<size_t>(y * image.Width + x);
      const graphics::tColor p = image.Pixels[i];
      if (format == SDL_PIXELFORMAT_RGB565) {
        static_cast<Uint16*>(s->pixels)[y * s->pitch / 2 + x] = p;
      } else {
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            SDL_MapRGBA(s->format, static_cast<Uint8>((p >> 11) * 255 / 31),
                        static_cast<Uint8>((p >> 5 & 63) * 255 / 63), static_cast<Uint8>((p & 31) * 255 / 31),
                        image.Alpha[i]);
      }
    }
  return s;
}

}  // namespace

void RegisterSdlSprites() {
  target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
  if (target == nullptr) {
    std::fprintf(stderr, "SDL surface: %s; no SDL2 sprite benchmarks\n", SDL_GetError());
    return;
  }
  for (const SpriteSize& size : kSpriteSizes) {
    SDL_Surface* rgba = Surface(BlendSprite(size), SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* opaque = Surface(BlendSprite(size), SDL_PIXELFORMAT_RGB565);
    if (rgba == nullptr || opaque == nullptr) return;
    const graphics::tPoint at = SpriteCorner(size);
    const auto add = [&](const char* workload, SDL_Surface* source, SDL_BlendMode mode, Uint8 alpha) {
      Add(SpriteWorkload(workload, "sdl2:BlitSurface", size), SpritePixels(size),
          [source, mode, alpha] {
            SDL_FillRect(target, nullptr, kPaper);
            SDL_SetSurfaceBlendMode(source, mode);
            SDL_SetSurfaceAlphaMod(source, alpha);
          },
          [source, at] {
            SDL_Rect place{at.x, at.y, 0, 0};
            SDL_BlitSurface(source, nullptr, target, &place);
          });
    };
    add("PutImageAlpha", rgba, SDL_BLENDMODE_BLEND, 255);
    add("PutImageFaded", opaque, SDL_BLENDMODE_BLEND, 128);
    add("PutImageAdd", opaque, SDL_BLENDMODE_ADD, 255);
    add("PutImageMultiply", opaque, SDL_BLENDMODE_MOD, 255);
    for (const Zoom& zoom : kZooms) {
      SDL_Surface* source = Surface(ZoomSource(size, zoom), SDL_PIXELFORMAT_RGB565);
      if (source == nullptr) return;
      Add(SpriteWorkload(zoom.name, "sdl2:BlitScaled", size), SpritePixels(size),
          [source] {
            SDL_FillRect(target, nullptr, kPaper);
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
          },
          [source, at, size] {
            SDL_Rect place{at.x, at.y, size.width, size.height};
            SDL_BlitScaled(source, nullptr, target, &place);
          });
    }
  }
}

}  // namespace bench
