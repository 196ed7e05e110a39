// The pixels of a PNG file and of an image, each way, whichever library the
// codec (png.h) stands on.
#include "png/image_pixels.h"

#include "png/png.h"

#include <algorithm>
#include <array>
#include <utility>

namespace graphics {
namespace {

constexpr uint8_t kHalfAlpha = 128;       // alpha below this is transparent
constexpr tColor kGreenLowestBit = 0x0020;  // flipped to keep an opaque pixel off the transparent colour

// NearestColor's fields of each 8-bit value, in place in the colour word:
// three loads and two ors a pixel instead of three divisions.
struct Fields {
  std::array<tColor, 256> red, green, blue;
};
constexpr Fields kFields = [] {
  Fields fields{};
  for (size_t c = 0; c < 256; ++c) {
    const auto value = static_cast<int32_t>(c);
    fields.red[c] = NearestColor(value, 0, 0);
    fields.green[c] = NearestColor(0, value, 0);
    fields.blue[c] = NearestColor(0, 0, value);
  }
  return fields;
}();

// The decoded rows as colour words, in an image with the given transparent
// colour, each row as it comes.
class ImageSink final : public png::RowSink {
 public:
  explicit ImageSink(tColor transparent) { image.Transparent = transparent; }
  void Start(uint32_t width, uint32_t height) override {
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    image.Pixels.resize(size_t{width} * height);
  }
  void Row(uint32_t y, const uint8_t* p, uint32_t channels) override {
    const auto width = static_cast<size_t>(image.Width);
    tColor* out = image.Pixels.data() + y * width;
    const tColor transparent = image.Transparent;
    for (size_t x = 0; x < width; ++x, p += channels) {
      const tColor nearest = kFields.red[p[0]] | kFields.green[p[1]] | kFields.blue[p[2]];
      const tColor opaque = nearest == transparent ? static_cast<tColor>(nearest ^ kGreenLowestBit) : nearest;
      out[x] = channels == 4 && p[3] < kHalfAlpha ? transparent : opaque;
    }
  }
  tImage image;
};

// The image's pixels widened by the codec's one widening: RGBA with alpha
// from its Alpha where it has one, else with the transparent pixels' alpha 0;
// or RGB when it has no Alpha and no pixel is transparent, which reads back
// as the same image and is a quarter less to compress.
png::Picture picture_from_image(const tImage& image) {
  const bool alpha = !image.Alpha.empty();
  const bool transparent =
      !alpha && std::find(image.Pixels.begin(), image.Pixels.end(), image.Transparent) != image.Pixels.end();
  png::Picture picture{static_cast<uint32_t>(image.Width), static_cast<uint32_t>(image.Height),
                       alpha || transparent ? 4u : 3u, {}};
  const size_t count = size_t{picture.width} * picture.height;
  picture.bytes.resize(count * picture.channels);
  png::WidenToBytes(reinterpret_cast<const std::byte*>(image.Pixels.data()), count, picture.bytes.data(),
                    alpha || transparent ? &image.Transparent : nullptr);
  if (alpha)
    for (size_t i = 0; i < count; ++i) picture.bytes[4 * i + 3] = image.Alpha[i];
  return picture;
}

// The picture's pixels as colour words, with its alpha as the image's Alpha.
void keep_alpha(const png::Picture& rgba, tImage& image) {
  image.Width = static_cast<int32_t>(rgba.width);
  image.Height = static_cast<int32_t>(rgba.height);
  const size_t count = size_t{rgba.width} * rgba.height;
  image.Pixels.resize(count);
  image.Alpha.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &rgba.bytes[4 * i];
    image.Pixels[i] = kFields.red[p[0]] | kFields.green[p[1]] | kFields.blue[p[2]];
    image.Alpha[i] = p[3];
  }
}

// What LoadPng and DecodePng report of the codec's verdict.
tImageError error_of(png::Decoded decoded) {
  switch (decoded) {
    case png::Decoded::kDone:
      return tImageError::kNone;
    case png::Decoded::kTooLarge:
      return tImageError::kTooLarge;
    case png::Decoded::kNotPng:
      break;
  }
  return tImageError::kNotPng;
}

// The image of what the codec decoded, or its verdict.
tImageError image_of(png::Decoded decoded, ImageSink& sink, tImage& image) {
  const tImageError error = error_of(decoded);
  if (error == tImageError::kNone) image = std::move(sink.image);
  return error;
}

}  // namespace

tImageError DecodeImage(const png::ReadBytes& read, tColor transparent, tImage& image) {
  ImageSink sink(transparent);
  return image_of(png::DecodeRows(read, static_cast<uint64_t>(kMaxImagePixels), sink), sink, image);
}

tImageError DecodeImage(std::span<const uint8_t> file, tColor transparent, tImage& image) {
  ImageSink sink(transparent);
  return image_of(png::DecodeRows(file, static_cast<uint64_t>(kMaxImagePixels), sink), sink, image);
}

tImageError DecodePng(std::span<const uint8_t> file, tImage& image) {
  png::Picture rgba;
  const tImageError error = error_of(png::Decode(file, static_cast<uint64_t>(kMaxImagePixels), rgba));
  if (error == tImageError::kNone) keep_alpha(rgba, image);
  return error;
}

std::vector<uint8_t> EncodeImage(const tImage& image) { return png::Encode(picture_from_image(image)); }

}  // namespace graphics
