// pixman compositing the alpha sprite workloads of sprites_bench.cpp onto a
// 16-bit r5g6b5 image: the picture with its Alpha as premultiplied a8r8g8b8
// composited OVER, and as r5g6b5 OVER through a solid mask of alpha 128
// (the constant opacity), with ADD, and with MULTIPLY (its separable blend
// mode, the picture opaque).
#include <cstdio>
#include <cstdint>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>

#include <pixman.h>

namespace bench {

namespace {

constexpr int kWidth = 640, kHeight = 480;
std::vector<uint16_t> frame(size_t{kWidth} * kHeight);
pixman_image_t* target = nullptr;

void Clear() { std::fill(frame.begin(), frame.end(), kPaper); }

uint32_t Widen(uint32_t field, uint32_t top) { return field * 255 / top; }

// The picture as a pixman image: premultiplied a8r8g8b8 with its Alpha, or
// r5g6b5 as it is.
pixman_image_t* Picture(const graphics::tImage& image, bool alpha) {
  const auto w = static_cast<size_t>(image.Width), h = static_cast<size_t>(image.Height);
  if (!alpha) {
    auto* bits = new uint16_t[w * h];
    std::copy(image.Pixels.begin(), image.Pixels.end(), bits);
    return pixman_image_create_bits(PIXMAN_r5g6b5, image.Width, image.Height, reinterpret_cast<uint32_t*>(bits),
                                    static_cast<int>(w * 2));
  }
  auto* bits = new uint32_t[w * h];
  for (size_t i = 0; i < w * h; ++i) {
    const graphics::tColor p = image.Pixels[i];
    const uint32_t a = image.Alpha[i];
    const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    bits[i] = a << 24 | pre(Widen(p >> 11, 31)) << 16 | pre(Widen(p >> 5 & 63, 63)) << 8 | pre(Widen(p & 31, 31));
  }
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, image.Width, image.Height, bits, static_cast<int>(w * 4));
}

}  // namespace

void RegisterPixman() {
  target = pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(frame.data()),
                                    kWidth * 2);
  const pixman_color_t half{0, 0, 0, 0x8080};
  pixman_image_t* faded = pixman_image_create_solid_fill(&half);
  if (target == nullptr || faded == nullptr) {
    std::fprintf(stderr, "pixman images: not created; no pixman benchmarks\n");
    return;
  }
  for (const SpriteSize& size : kSpriteSizes) {
    pixman_image_t* rgba = Picture(BlendSprite(size), true);
    pixman_image_t* opaque = Picture(BlendSprite(size), false);
    if (rgba == nullptr || opaque == nullptr) return;
    const graphics::tPoint at = SpriteCorner(size);
    const auto add = [&](const char* workload, pixman_op_t op, pixman_image_t* source, pixman_image_t* mask) {
      Add(SpriteWorkload(workload, "pixman:composite", size), SpritePixels(size), Clear, [=] {
        pixman_image_composite32(op, source, mask, target, 0, 0, 0, 0, at.x, at.y, size.width, size.height);
      });
    };
    add("PutImageAlpha", PIXMAN_OP_OVER, rgba, nullptr);
    add("PutImageFaded", PIXMAN_OP_OVER, opaque, faded);
    add("PutImageAdd", PIXMAN_OP_ADD, opaque, nullptr);
    add("PutImageMultiply", PIXMAN_OP_MULTIPLY, opaque, nullptr);
  }
}

}  // namespace bench
