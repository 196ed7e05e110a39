// PNG files in memory, so that the disk is out of it: SavePng's encoding of
// an opaque frame against libpng writing the same RGB picture at the same
// settings (libpng's defaults), and LoadPng's decoding of that file against
// stb_image's. The frame is a screen of this library's drawing: shapes,
// lines and text over a gradient, as a game or a teaching program shows.
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/register.h"
#include "png/image_pixels.h"
#include "png/png.h"
#include <raster/graphics.h>

namespace bench {
namespace {

namespace g = graphics;

// The frame as an image with no pixel of its transparent colour.
const g::tImage& Frame() {
  static const g::tImage frame = [] {
    RasterState();
    for (int32_t y = 0; y < g::kScreenHeight; ++y) {
      g::SetColor(static_cast<uint8_t>(y / 16), static_cast<uint8_t>(y / 8 % 64), 12);
      g::DrawHLine(0, y, g::kScreenWidth - 1);
    }
    g::SetColor(31, 31, 0);
    g::FillCircle(200, 240, 150);
    g::SetColor(0, 40, 31);
    g::Bar(380, 60, 600, 200);
    g::SetColor(31, 0, 0);
    for (int32_t k = 0; k < 40; ++k) g::DrawLine(0, k * 12, 639, 479 - k * 12);
    g::SetColor(31, 63, 31);
    for (int32_t row = 0; row < 10; ++row) g::OutTextXY(390, 240 + row * 20, "The quick brown fox 0123456789");
    g::tImage image;
    g::DrawGetImage(0, 0, g::kScreenWidth - 1, g::kScreenHeight - 1, image);
    image.Transparent = 0x0001;  // drawn nowhere above
    for (g::tColor& pixel : image.Pixels)
      if (pixel == image.Transparent) pixel = 0;
    return image;
  }();
  return frame;
}

void append(png_structp png, png_bytep data, size_t count) {
  auto* const bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + count);
}
void flush(png_structp) {}

// libpng writing picture (8-bit RGB) to memory at its default settings.
std::vector<uint8_t> LibpngRgb(const png::Picture& picture) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &bytes, append, flush);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < picture.height; ++y)
      png_write_row(png, picture.bytes.data() + size_t{y} * picture.width * 3);
    png_write_end(png, info);
  } else {
    bytes.clear();
  }
  png_destroy_write_struct(&png, &info);
  return bytes;
}

int64_t FramePixels() { return int64_t{g::kScreenWidth} * g::kScreenHeight; }

}  // namespace

void RegisterPng() {
  const g::tImage& frame = Frame();
  png::Picture rgb{static_cast<uint32_t>(frame.Width), static_cast<uint32_t>(frame.Height), 3, {}};
  rgb.bytes.resize(frame.Pixels.size() * 3);
  png::WidenToBytes(reinterpret_cast<const std::byte*>(frame.Pixels.data()), frame.Pixels.size(), rgb.bytes.data());
  const std::vector<uint8_t> file = g::EncodeImage(frame);
  const std::vector<uint8_t> peer_file = LibpngRgb(rgb);
  if (file.empty() || peer_file.empty() || file.size() > peer_file.size()) {
    std::fprintf(stderr, "SavePng's file of the frame: %zu bytes, libpng's RGB file: %zu bytes\n", file.size(),
                 peer_file.size());
    std::abort();
  }

  Add("SavePngOpaque/raster", FramePixels(), [] {}, [&frame] { benchmark::DoNotOptimize(g::EncodeImage(frame)); });
  Add("SavePngOpaque/libpng", FramePixels(), [] {}, [rgb] { benchmark::DoNotOptimize(LibpngRgb(rgb)); });
  Add("LoadPng/raster", FramePixels(), [] {}, [file] {
    g::tImage image;
    benchmark::DoNotOptimize(g::DecodeImage(std::span<const uint8_t>(file), g::kDefaultTransparent, image));
    benchmark::DoNotOptimize(image.Pixels.data());
  });
  Add("LoadPng/stb", FramePixels(), [] {}, [file] {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  });
}

}  // namespace bench
