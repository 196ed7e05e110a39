// The PNG encoder through stb_image_write, which builds the whole file in
// memory and hands it over in one piece.
#include "display/png_encode.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace display {
namespace {

struct Sink {
  std::FILE* file;
  bool ok;
};

void write_to_file(void* context, void* data, int size) {
  auto* sink = static_cast<Sink*>(context);
  const auto bytes = static_cast<size_t>(size);
  if (std::fwrite(data, 1, bytes, sink->file) != bytes) sink->ok = false;
}

}  // namespace

bool EncodePng(std::FILE* file, int width, int height, int channels, const uint8_t* pixels) {
  Sink sink{file, true};
  const int encoded = stbi_write_png_to_func(write_to_file, &sink, width, height, channels, pixels, width * channels);
  return encoded != 0 && sink.ok;
}

}  // namespace display
