// SDL2's surface blits on a 16-bit RGB565 surface, doing the sprite workloads
// of sprites_bench.cpp: the picture with its Alpha as an ARGB8888 surface
// blended onto it, and as RGB565 at alpha 128, added and multiplied (SDL's
// modulate); SDL_BlitScaled for the zooms; an INDEX8 surface with a palette
// for the palette images. SDL2 alone, without SDL2_gfx.
#include <array>
#include <cstdio>
#include <cstring>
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
    // The 8-bit picture as an INDEX8 surface with the palette, put as it is
    // and with index 0 as its colour key.
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 8, SDL_PIXELFORMAT_INDEX8);
    if (indexed == nullptr) return;
    std::array<SDL_Color, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
      const graphics::tColor p = SpritePalette()[i];
      colours[i] = {static_cast<Uint8>((p >> 11) * 255 / 31), static_cast<Uint8>((p >> 5 & 63) * 255 / 63),
                    static_cast<Uint8>((p & 31) * 255 / 31), 255};
    }
    SDL_SetPaletteColors(indexed->format->palette, colours.data(), 0, 256);
    for (int y = 0; y < size.height; ++y)
      std::memcpy(static_cast<Uint8*>(indexed->pixels) + y * indexed->pitch,
                  &IndexedSprite(size).Pixels[static_cast<size_t>(y * size.width)], static_cast<size_t>(size.width));
    for (const auto& [workload, key] : {std::pair{"PutImage8", SDL_FALSE}, std::pair{"PutImage8Transparent", SDL_TRUE}})
      Add(SpriteWorkload(workload, "sdl2:BlitSurface", size), SpritePixels(size),
          [indexed, key] {
            SDL_FillRect(target, nullptr, kPaper);
            SDL_SetColorKey(indexed, key, 0);
          },
          [indexed, at] {
            SDL_Rect place{at.x, at.y, 0, 0};
            SDL_BlitSurface(indexed, nullptr, target, &place);
          });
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
